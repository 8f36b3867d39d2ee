package org.dirbridge;

import static org.dirbridge.DirectoryFile.field;
import static org.dirbridge.DirectoryFile.hex;
import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;

import java.util.stream.Stream;
import org.junit.jupiter.api.extension.ExtendWith;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.EnumSource;
import org.junit.jupiter.params.provider.MethodSource;

/** Every test under each client style. */
@ExtendWith(NoListLeftOpen.class)
class ResolveEntryTest {

    private static final String D = DirectoryBridge.DEFAULT_TEXT;
    private static final String N = DirectoryBridge.NO_MATCH_TEXT;

    /** An entry: pairs of key and field value (a text or a {"hex": ...} object). */
    static String entry(String... keysAndValues) {
        StringBuilder json = new StringBuilder("{");
        for (int i = 0; i < keysAndValues.length; i += 2) {
            json.append(i == 0 ? "" : ", ").append('"').append(keysAndValues[i]).append("\": ");
            String value = keysAndValues[i + 1];
            json.append(keysAndValues[i].equals("entryKind") ? value : field(value));
        }
        return json.append('}').toString();
    }

    static void writeEntries(ClientStyle style, String entryListSwitches, String... entries) {
        DirectoryFile.write(style, "{\"currentId\": \"U1\", \"entryList\": {" + entryListSwitches
                + "\"entries\": [" + String.join(",", entries) + "]}}");
    }

    private static void writeSample(ClientStyle style) {
        writeEntries(style, "",
                entry("entryId", "E1", "entryName", "SMITH, JOHN"),
                entry("entryId", "E2", "entryName", "JONES MARY", "overrideName", "TAYLOR, MARY", "overrideId", "X2"),
                entry("entryId", "E3", "entryName", "BROWN", "overrideName", "GREEN"),
                entry("entryId", "E4", "entryName", "WHITE", "overrideId", "X4"),
                entry("entryId", "E5", "entryKind", "6", "entryName", "DESK", "kind6Id", "K5"),
                entry("entryId", "E6", "entryKind", "6", "entryName", "HELP"),
                entry("entryId", "E7", "entryName", "BLACK", "overrideId", hex("00")),
                entry("entryId", "E8", "entryKind", "6", "kind6Id", hex("00")),
                entry("entryId", "E9", "entryName", "GREY", "overrideName", hex("00")),
                entry("entryId", "E10", "entryName", "OCONNOR-FITZGERALD, SIOBHAN MARGARET"),
                entry("entryId", "E11", "entryName", "M\u00fcller, Anna"),
                entry("entryId", "E12", "entryName", hex("4E 4F 49 52 20 43 61 66 E9")), // "NOIR Caf\u00e9" in Latin-1
                entry("entryId", "E13", "entryName", "A" + ",".repeat(20) + "TAIL"),
                entry("entryId", "E14", "entryName", hex("42 52 4F 57 4E 00 58 59 5A"))); // BROWN, a zero byte, XYZ
    }

    static Stream<Arguments> resolutions() {
        return ClientStyle.eachWith(Stream.of(
                Arguments.of("SMITH", "E1", "SMITH, JOHN          ", "E1      "),
                Arguments.of("SMITH, JOHN", "E1", N, N),
                Arguments.of("TAYLOR", "X2", "JONES MARY           ", "E2      "),
                Arguments.of("JONES", "E2", N, N),
                Arguments.of("TAYLOR", "E2", N, N),
                Arguments.of("GREEN", "E3", "BROWN                ", "E3      "),
                Arguments.of("BROWN", "E3", N, N),
                Arguments.of("WHITE", "X4", "WHITE                ", "E4      "),
                Arguments.of("WHITE", "E4", N, N),
                Arguments.of("ANYONE", "K5", D, "E5      "),
                Arguments.of("DESK", "E5", N, N),
                Arguments.of("", "E6", D, "E6      "),
                Arguments.of("BLACK", "E7", N, N),
                Arguments.of("", "E8", N, N),
                Arguments.of("GREY", "E9", "GREY                 ", "E9      "),
                Arguments.of("", "E1", "SMITH, JOHN          ", "E1      "),
                Arguments.of("SMITH", "", "SMITH, JOHN          ", "E1      "),
                Arguments.of("NOBODY", "", D, "E6      "),
                Arguments.of("OCONNOR-FITZGERALD", "E10", "OCONNOR-FITZGERALD, SIOBHAN MARGARET", "E10     "),
                Arguments.of("M\u00fcller", "E11", "M\u00fcller, Anna        ", "E11     "),
                Arguments.of("NOIR", "E12", "NOIR Caf\u00e9", "E12     "), // Latin-1 bytes, one character each
                Arguments.of("NOIR Caf\u00e9", "E12", N, N),
                Arguments.of("A", "E13", "A" + ",".repeat(20) + "TAIL", "E13     "),
                Arguments.of("BROWN", "E14", "BROWN", "E14     "), // a name field with a zero byte, normalised
                Arguments.of("NOBODY", "U1", D, D),
                Arguments.of("NOBODY", "U1      ", D, D),
                Arguments.of("NOBODY", "U2", N, N)));
    }

    @ParameterizedTest
    @MethodSource("resolutions")
    void resolvesByOverridesKind6AndTheCurrentIdentifier(ClientStyle style, String name, String id,
            String expectedName, String expectedId) {
        writeSample(style);
        assertArrayEquals(new String[] {expectedName, expectedId}, DirectoryBridge.resolveEntry(name, id));
    }

    @ParameterizedTest
    @EnumSource(ClientStyle.class)
    void aLongNameTextStopsAfter255Bytes(ClientStyle style) {
        String name = "N".repeat(255);
        writeEntries(style, "", entry("entryId", "E1", "entryName", name));
        assertArrayEquals(new String[] {name, "E1      "}, DirectoryBridge.resolveEntry("N".repeat(21), "E1"));
    }

    @ParameterizedTest
    @EnumSource(ClientStyle.class)
    void theClientIsInitialisedOnceWhenItAsks(ClientStyle style) {
        writeEntries(style, "\"needsInitialize\": true, ", entry("entryId", "E1", "entryName", "SMITH"));
        assertArrayEquals(new String[] {"SMITH                ", "E1      "}, DirectoryBridge.resolveEntry("SMITH", "E1"));
        writeEntries(style, "\"needsInitialize\": true, \"initializeHelps\": false, ",
                entry("entryId", "E1", "entryName", "SMITH"));
        assertArrayEquals(new String[] {D, D}, DirectoryBridge.resolveEntry("SMITH", "E1"));
        assertArrayEquals(new String[] {D, D}, DirectoryBridge.resolveEntry("NOBODY", "U2"));
    }

    @ParameterizedTest
    @EnumSource(ClientStyle.class)
    void anUnreadableListAnswersTheDefaultText(ClientStyle style) {
        writeEntries(style, "\"openReturnCode\": 5, ", entry("entryId", "E1", "entryName", "SMITH"));
        assertArrayEquals(new String[] {D, D}, DirectoryBridge.resolveEntry("NOBODY", "U2"));
        writeEntries(style, "\"nextFailure\": {\"at\": 0, \"returnCode\": 9}, ",
                entry("entryId", "E1", "entryName", "SMITH"));
        assertArrayEquals(new String[] {D, D}, DirectoryBridge.resolveEntry("SMITH", "E1"));
        assertArrayEquals(new String[] {D, D}, DirectoryBridge.resolveEntry("NOBODY", "U2"));
    }

    @ParameterizedTest
    @EnumSource(ClientStyle.class)
    void aCloseThatFailsLeavesTheCurrentIdentifierCurrent(ClientStyle style) {
        writeEntries(style, "\"closeReturnCode\": 5, ", entry("entryId", "E1", "entryName", "SMITH"));
        assertArrayEquals(new String[] {D, D}, DirectoryBridge.resolveEntry("NOBODY", "U1"));
        assertArrayEquals(new String[] {N, N}, DirectoryBridge.resolveEntry("NOBODY", "U2"));
        assertArrayEquals(new String[] {"SMITH                ", "E1      "},
                DirectoryBridge.resolveEntry("SMITH", "E1"));
    }

    @ParameterizedTest
    @EnumSource(ClientStyle.class)
    void anEmptyListTakesTheFallback(ClientStyle style) {
        writeEntries(style, "");
        assertArrayEquals(new String[] {D, D}, DirectoryBridge.resolveEntry("SMITH", "U1"));
        assertArrayEquals(new String[] {N, N}, DirectoryBridge.resolveEntry("SMITH", "E1"));
    }

    @ParameterizedTest
    @EnumSource(ClientStyle.class)
    void aClientWithoutCurrentIdentifierMakesNoIdentifierCurrent(ClientStyle style) {
        DirectoryFile.write(style, "{\"currentIdReturnCode\": 8, \"entryList\": {\"entries\": []}}");
        assertArrayEquals(new String[] {N, N}, DirectoryBridge.resolveEntry("SMITH", "U1"));
        DirectoryFile.write(style, "{\"entryList\": {\"entries\": []}}");
        assertArrayEquals(new String[] {N, N}, DirectoryBridge.resolveEntry("SMITH", ""));
        for (int filled : new int[] {4, 12}) { // a failing GetCurrentId that wrote part or all of its answer
            DirectoryFile.write(style, "{\"currentId\": \"U1\", \"currentIdReturnCode\": 8,"
                    + " \"currentIdBytesOnFailure\": " + filled + ", \"entryList\": {\"entries\": []}}");
            assertArrayEquals(new String[] {N, N}, DirectoryBridge.resolveEntry("SMITH", "U1"), filled + " bytes");
        }
    }

    @ParameterizedTest
    @EnumSource(ClientStyle.class)
    void nullArgumentsAnswerTheDefaultText(ClientStyle style) {
        writeSample(style);
        assertArrayEquals(new String[] {D, D}, DirectoryBridge.resolveEntry(null, "E1"));
        assertArrayEquals(new String[] {D, D}, DirectoryBridge.resolveEntry("SMITH", null));
        assertEquals(String[].class, DirectoryBridge.resolveEntry(null, null).getClass());
        assertEquals(String[].class, DirectoryBridge.resolveEntry("SMITH", "E1").getClass());
    }

    @ParameterizedTest
    @EnumSource(ClientStyle.class)
    void everyFieldDelimiterEndsTheFirstToken(ClientStyle style) {
        for (char delimiter : DirectoryBridge.FIELD_DELIMITERS.toCharArray()) {
            writeEntries(style, "", entry("entryId", "E1", "entryName", "SMITH" + delimiter + "JOHN"));
            assertEquals("E1      ", DirectoryBridge.resolveEntry("SMITH", "E1")[1], "delimiter '" + delimiter + "'");
        }
        for (char other : new char[] {'-', ';', '.', '\t', '/'}) {
            writeEntries(style, "", entry("entryId", "E1", "entryName", "SMITH" + other + "JOHN"));
            assertEquals(N, DirectoryBridge.resolveEntry("SMITH", "E1")[1], "not a delimiter '" + other + "'");
        }
    }
}
