package org.dirbridge;

import static org.dirbridge.DirectoryFile.hex;
import static org.dirbridge.DirectoryFile.mapping;
import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNull;

import org.junit.jupiter.api.extension.ExtendWith;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.EnumSource;

/** Every test under each client style. */
@ExtendWith(NoListLeftOpen.class)
class ListingTest {

    private static void writeSample(ClientStyle style) {
        DirectoryFile.writeMappings(style,
                mapping("A3", "B7", "S1"),
                mapping("A4", "B8", "S2"),
                mapping("A5", "B7", "S1"),
                mapping("A3", "B7", "S1"),
                mapping(hex("41 42 00"), "B6", "S1"),
                mapping(hex("B8 80 78 79 7A 20 20 20"), "B5", "S1"),
                mapping("A6", "B9", "S1 x"));
    }

    @ParameterizedTest
    @EnumSource(ClientStyle.class)
    void listsEveryCodeOfTheScopeInOrderWithRepeatsAndBlanks(ClientStyle style) {
        writeSample(style);
        assertArrayEquals(new String[] {"A3      ", "A5      ", "A3      ", "AB", "\u00b8\u0080xyz   "},
                DirectoryBridge.listFirstCodes("S1"));
        assertArrayEquals(new String[] {"B7      ", "B7      ", "B7      ", "B6      ", "B5      "},
                DirectoryBridge.listSecondCodes("S1"));
        assertArrayEquals(new String[] {"B8      "}, DirectoryBridge.listSecondCodes("S2        and more"));
        assertEquals(String[].class, DirectoryBridge.listFirstCodes("S2").getClass());
    }

    @ParameterizedTest
    @EnumSource(ClientStyle.class)
    void answersNullRatherThanAnEmptyArray(ClientStyle style) {
        writeSample(style);
        assertNull(DirectoryBridge.listFirstCodes("S3"));
        assertNull(DirectoryBridge.listSecondCodes(""));
        assertNull(DirectoryBridge.listSecondCodes(null));
        DirectoryFile.writeMappings(style);
        assertNull(DirectoryBridge.listFirstCodes("S1"));
    }

    @ParameterizedTest
    @EnumSource(ClientStyle.class)
    void answersNullWhenTheListCannotBeRead(ClientStyle style) {
        DirectoryFile.write(style, "{\"mappingList\": {\"openReturnCode\": 3, \"records\": ["
                + mapping("A3", "B7", "S1") + "]}}");
        assertNull(DirectoryBridge.listFirstCodes("S1"));
        DirectoryFile.write(style, "{\"mappingList\": {\"nextFailure\": {\"at\": 1, \"returnCode\": 3},"
                + " \"records\": [" + mapping("A3", "B7", "S1") + "," + mapping("A4", "B8", "S1") + "]}}");
        assertNull(DirectoryBridge.listSecondCodes("S1"));
    }

    @ParameterizedTest
    @EnumSource(ClientStyle.class)
    void listsTheLargestListWhole(ClientStyle style) {
        int count = 65535;
        String[] records = new String[count];
        String[] expected = new String[count];
        for (int i = 0; i < count; i++) {
            String code = Integer.toString(i, 36).toUpperCase();
            records[i] = mapping(code, "B", "S1");
            expected[i] = (code + "        ").substring(0, 8);
        }
        DirectoryFile.writeMappings(style, records);
        assertArrayEquals(expected, DirectoryBridge.listFirstCodes("S1"));
        String[] seconds = DirectoryBridge.listSecondCodes("S1");
        assertEquals(count, seconds.length);
        assertEquals("B       ", seconds[count - 1]);
    }
}
