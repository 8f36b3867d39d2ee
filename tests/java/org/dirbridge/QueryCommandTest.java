package org.dirbridge;

import static org.dirbridge.DirectoryFile.mapping;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.List;
import java.util.stream.Stream;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.MethodSource;

class QueryCommandTest {

    private static final String COMMAND = "dirbridge-query: ";

    @TempDir
    Path folder;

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
            assertTrue(DirectoryQuery.mistake(args) != null, String.join(" ", args));
        }
    }

    @Test
    void saysWhatIsWrongWithArgumentsThatNameNoQuery() {
        String[][] cases = {
            {"findFirstcode S1 B7", "\"findFirstcode\" is no method of dirbridge-query; did you mean findFirstCode?"},
            {"findfirstcode S1 B7", "\"findfirstcode\" is no method of dirbridge-query; did you mean findFirstCode?"},
            {"findSecond S1 A3", "\"findSecond\" is no method of dirbridge-query; did you mean findSecondCode?"},
            {"listFirstCode S1", "\"listFirstCode\" is no method of dirbridge-query; did you mean listFirstCodes?"},
            {"listsecondcodes S1", "\"listsecondcodes\" is no method of dirbridge-query; did you mean"
                    + " listSecondCodes?"},
            {"resolve SMITH E1", "\"resolve\" is no method of dirbridge-query; did you mean resolveEntry?"},
            {"--versoin", "\"--versoin\" is no option of dirbridge-query; did you mean --version?"},
            {"-help", "\"-help\" is no option of dirbridge-query; did you mean --help?"},
            {"findFirstCode S1", "findFirstCode takes 2 arguments, SCOPE SECOND_CODE, not 1"},
            {"findSecondCode S1 A3 A4", "findSecondCode takes 2 arguments, SCOPE FIRST_CODE, not 3"},
            {"listSecondCodes", "listSecondCodes takes 1 argument, SCOPE, not 0"},
            {"resolveEntry SMITH", "resolveEntry takes 2 arguments, NAME ID, not 1"},
            {"--version now", "--version takes no arguments, not 1"},
            {"", "no method named; dirbridge-query --help lists them"},
        };
        for (String[] c : cases) {
            String[] args = c[0].isEmpty() ? new String[0] : c[0].split(" ");
            assertEquals(c[1], DirectoryQuery.mistake(args), c[0]);
        }
        assertNull(DirectoryQuery.mistake(new String[] {"listFirstCodes", "S1"}));
    }

    @Test
    void theUsageSaysWhatTheCommandNeedsAndItsExitStatuses() {
        String usage = DirectoryQuery.usage();
        for (String needed : new String[] {"findFirstCode SCOPE SECOND_CODE", "findSecondCode SCOPE FIRST_CODE",
            "listFirstCodes SCOPE", "listSecondCodes SCOPE", "resolveEntry NAME ID", "--version", "--help, -h",
            "-Djava.library.path=FOLDER", "-D" + DirectoryBridge.LIBRARY_PROPERTY + "=FILE",
            "-D" + DirectoryBridge.CLIENT_PROPERTY + "=PATH", System.mapLibraryName("DirectoryClient"),
            "DIRECTORY_CLIENT_DATA=FILE", "Exit status: 0 answered; 1 the library did not load, or standard output",
            "2 the arguments name"}) {
            assertTrue(usage.contains(needed), needed + " in\n" + usage);
        }
    }

    static Stream<Arguments> commandLines() {
        String usage = DirectoryQuery.usage() + System.lineSeparator();
        String version = DirectoryQuery.versionLine() + System.lineSeparator();
        String full = COMMAND + "cannot write to standard output: No space left on device";
        // arguments, standard output (a file, or /dev/full), then the exit status, what it holds, and stderr
        return Stream.of(
                Arguments.of("--help", "file", 0, usage, ""),
                Arguments.of("-h", "file", 0, usage, ""),
                Arguments.of("--version", "file", 0, version, ""),
                Arguments.of("findFirstCode S1 B7", "file", 0, "\"A3      \"" + System.lineSeparator(), ""),
                Arguments.of("findFirstcode S1 B7", "file", 2, "", COMMAND
                        + "\"findFirstcode\" is no method of dirbridge-query; did you mean findFirstCode?"),
                Arguments.of("listFirstCodes S1 B7", "file", 2, "", COMMAND
                        + "listFirstCodes takes 1 argument, SCOPE, not 2"),
                Arguments.of("findFirstCode S1 B7", "/dev/full", 1, null, full),
                Arguments.of("--version", "/dev/full", 1, null, full),
                Arguments.of("--help", "/dev/full", 1, null, full));
    }

    /** The command in a VM of its own: what it prints where, and its exit status. */
    @ParameterizedTest(name = "{0} > {1}")
    @MethodSource("commandLines")
    void printsToStandardOutputAndExitsWithItsStatus(String arguments, String output, int status, String printed,
            String error) throws Exception {
        Path data = Files.write(folder.resolve("directory.json"), ("{\"mappingList\": {\"records\": ["
                + mapping("A3", "B7", "S1") + "]}}").getBytes(StandardCharsets.UTF_8));
        Path out = output.equals("file") ? folder.resolve("stdout.txt") : Paths.get(output);
        Path err = folder.resolve("stderr.txt");
        int exitCode = ChildVm.run(DirectoryQuery.class, data.toString(), out, err, arguments.split(" "));
        List<String> errLines = Files.readAllLines(err, StandardCharsets.UTF_8);
        assertEquals(status, exitCode, () -> "exit status; stderr: " + errLines);
        assertEquals(error.isEmpty() ? List.of() : List.of(error), errLines);
        if (printed != null) {
            assertEquals(printed, new String(Files.readAllBytes(out), StandardCharsets.UTF_8));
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
