package org.dirbridge;

import static org.dirbridge.DirectoryFile.mapping;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertTrue;

import org.junit.jupiter.api.Test;

class QueryCommandTest {

    @Test
    void printsEachAnswerAsJson() {
        DirectoryFile.write("{\"currentId\": \"U1\", \"mappingList\": {\"records\": [" + mapping("A3", "B7", "S1")
                + "," + mapping("A4", "B8", "S1") + "]}, \"entryList\": {\"entries\": ["
                + "{\"entryId\": \"E1\", \"entryName\": \"SMITH, JOHN\"}]}}");
        String[][] cases = {
            {"findFirstCode", "S1", "B7", "\"A3      \""},
            {"findSecondCode", "S1", "A4", "\"B8      \""},
            {"findFirstCode", "S1", "B9", "\"?\""},
            {"listFirstCodes", "S1", null, "[\"A3      \", \"A4      \"]"},
            {"listSecondCodes", "S9", null, "null"},
            {"resolveEntry", "SMITH", "E1", "[\"SMITH, JOHN          \", \"E1      \"]"},
            {"resolveEntry", "NOBODY", "E1", "[\"<no match>\", \"<no match>\"]"},
        };
        for (String[] c : cases) {
            String[] args = c[2] == null ? new String[] {c[0], c[1]} : new String[] {c[0], c[1], c[2]};
            assertEquals(c[3], DirectoryQuery.run(args), String.join(" ", args));
        }
    }

    @Test
    void refusesArgumentsThatNameNoQuery() {
        String[][] cases = {{}, {"findFirstCode", "S1"}, {"listFirstCodes"}, {"resolveEntry", "A", "B", "C"},
            {"dropEverything", "S1"}};
        for (String[] args : cases) {
            assertNull(DirectoryQuery.run(args), String.join(" ", args));
        }
    }

    @Test
    void namesTheProjectsVersion() {
        assertEquals("dirbridge-query (dirbridge) " + System.getProperty("dirbridge.test.version") + ", commit "
                + Version.COMMIT, DirectoryQuery.versionLine());
        assertTrue(Version.COMMIT.matches("[0-9a-f]{7,40}(-dirty)?|unknown"), Version.COMMIT);
    }

    @Test
    void escapesWhatJsonCannotShowAsItStands() {
        assertEquals("\"a\\\"b\\\\c\"", DirectoryQuery.json("a\"b\\c"));
        assertEquals("\"\\u0000\\u0085\u00e9\\ud800x\ud83d\ude00\"", DirectoryQuery.json("\u0000\u0085\u00e9\ud800x\ud83d\ude00"));
        assertEquals("null", DirectoryQuery.json((String[]) null));
    }
}
