package org.dirbridge;

import static org.dirbridge.DirectoryFile.hex;
import static org.dirbridge.DirectoryFile.mapping;
import static org.junit.jupiter.api.Assertions.assertEquals;

import java.util.stream.Stream;
import org.junit.jupiter.api.extension.ExtendWith;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.EnumSource;
import org.junit.jupiter.params.provider.MethodSource;

/** Every test under each client style. */
@ExtendWith(NoListLeftOpen.class)
class LookupTest {

    private static final String D = DirectoryBridge.DEFAULT_TEXT;

    private static void writeSample(ClientStyle style) {
        DirectoryFile.writeMappings(style,
                mapping("A3", "B7", "S1"),
                mapping("A4", "B8", "S1"),
                mapping("A5", "B7", "S2"),
                mapping("A6", "B7", "S1"),
                mapping("ABCDEFGH", "LONGSCOP", "ABCDEFGH"),
                mapping("ONE", hex("41 42 43 44 45 46 C3 A9"), "S3"), // ABCDEFé: 2-byte é at the end
                mapping("TWO", hex("41 42 43 44 45 46 47 C3"), "S3"), // ABCDEFG and half an é
                mapping("THREE", hex("41 42 43 44 45 46 E2 82"), "S3"), // ABCDEF and two thirds of €
                mapping("SIX", hex("41 42 ED A0 BD ED B8 80"), "S3"), // AB and U+1F600, six bytes
                mapping("NUL", hex("41 C0 80 42 20 20 20 20"), "S3"), // A, U+0000, B
                mapping("ZERO", hex("5A 45 00"), "S3"), // ends in a zero byte
                mapping(hex("4D C3 BC 6C 6C 65 72 20"), "UTF8", "S4"), // Müller
                mapping(hex("B8 80 78 79 7A 20 20 20"), "STRAY", "S4"),
                mapping(hex("61 62 63 64 65 66 E4 B8"), "CUT", "S4"),
                mapping(hex("41 42 00 43 44"), "SHORT", "S4"));
    }

    static Stream<Arguments> lookups() {
        return ClientStyle.eachWith(Stream.of(
                Arguments.of("S1", "B7", "A3      "),
                Arguments.of("S2", "B7", "A5      "),
                Arguments.of("S1", "B8", "A4      "),
                Arguments.of("S1", "B7      ", "A3      "),
                Arguments.of("S1", "B9", D),
                Arguments.of("S9", "B7", D),
                Arguments.of("", "", D),
                Arguments.of("ABCDEFGHIJ", "LONGSCOPE", "ABCDEFGH"),
                Arguments.of("S3", "ABCDEF\u00e9", "ONE     "),
                Arguments.of("S3", "ABCDEFG\u00e9", "TWO     "),
                Arguments.of("S3", "ABCDEF\u20ac", "THREE   "),
                Arguments.of("S3", "AB\ud83d\ude00", "SIX     "),
                Arguments.of("S3", "AB\ud83d\ude00X", "SIX     "),
                Arguments.of("S3", "A\u0000B", "NUL     "),
                Arguments.of("S3", "ZE", D),
                Arguments.of("S4", "UTF8", "M\u00fcller "),
                Arguments.of("S4", "STRAY", "\u00b8\u0080xyz   "),
                Arguments.of("S4", "CUT", "abcdef\u00e4\u00b8"),
                Arguments.of("S4", "SHORT", "AB")));
    }

    @ParameterizedTest
    @MethodSource("lookups")
    void findFirstCodeAnswersTheFirstMatchingRecord(ClientStyle style, String scope, String secondCode,
            String expected) {
        writeSample(style);
        assertEquals(expected, DirectoryBridge.findFirstCode(scope, secondCode));
    }

    @ParameterizedTest
    @EnumSource(ClientStyle.class)
    void findSecondCodeIsTheInverseWithinAScope(ClientStyle style) {
        writeSample(style);
        assertEquals("B7      ", DirectoryBridge.findSecondCode("S1", "A3"));
        assertEquals("B8      ", DirectoryBridge.findSecondCode("S1", "A4"));
        assertEquals("B7      ", DirectoryBridge.findSecondCode("S2", "A5"));
        assertEquals(D, DirectoryBridge.findSecondCode("S2", "A3"));
        for (String[] pair : new String[][] {{"S1", "B7"}, {"S1", "B8"}, {"S2", "B7"}}) {
            String first = DirectoryBridge.findFirstCode(pair[0], pair[1]);
            String second = DirectoryBridge.findSecondCode(pair[0], first);
            assertEquals(pair[1] + "      ", second);
            assertEquals(first, DirectoryBridge.findFirstCode(pair[0], second));
        }
    }

    @ParameterizedTest
    @EnumSource(ClientStyle.class)
    void theDefaultTextIsTheNativeOne(ClientStyle style) {
        DirectoryFile.writeMappings(style);
        String answer = DirectoryBridge.findFirstCode("S1", "B7");
        assertEquals(DirectoryBridge.DEFAULT_TEXT, answer);
        assertEquals(DirectoryBridge.DEFAULT_TEXT, DirectoryBridge.findSecondCode("S1", "A3"));
    }

    @ParameterizedTest
    @EnumSource(ClientStyle.class)
    void nullArgumentsAnswerTheDefaultText(ClientStyle style) {
        writeSample(style);
        assertEquals(D, DirectoryBridge.findFirstCode(null, "B7"));
        assertEquals(D, DirectoryBridge.findFirstCode("S1", null));
        assertEquals(D, DirectoryBridge.findSecondCode(null, null));
    }

    @ParameterizedTest
    @EnumSource(ClientStyle.class)
    void aListThatCannotBeReadAnswersTheDefaultText(ClientStyle style) {
        DirectoryFile.write(style, "{\"mappingList\": {\"openReturnCode\": 12, \"records\": ["
                + mapping("A3", "B7", "S1") + "]}}");
        assertEquals(D, DirectoryBridge.findFirstCode("S1", "B7"));
        DirectoryFile.write(style, "{\"mappingList\": {\"nextFailure\": {\"at\": 1, \"returnCode\": 9},"
                + " \"records\": [" + mapping("A0", "B0", "S0") + "," + mapping("A3", "B7", "S1") + "]}}");
        assertEquals(D, DirectoryBridge.findFirstCode("S1", "B7"));
        assertEquals("B0      ", DirectoryBridge.findSecondCode("S0", "A0"));
        DirectoryFile.write(style, "{\"mappingList\": ");
        assertEquals(D, DirectoryBridge.findFirstCode("S1", "B7"));
    }
}
