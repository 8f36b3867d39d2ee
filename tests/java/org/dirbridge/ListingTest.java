package org.dirbridge;

import static org.dirbridge.DirectoryFile.hex;
import static org.dirbridge.DirectoryFile.mapping;
import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNull;

import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;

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

    /**
     * Codes of every byte form: listings make their strings in another way
     * than lookups do, and must give the same strings, character for character.
     */
    @ParameterizedTest
    @EnumSource(ClientStyle.class)
    void givesTheStringsTheLookupsGiveForEveryFormOfBytes(ClientStyle style) {
        String[] codes = {
            hex("41 42 43 44 45 46 47 48"),  // ASCII, the whole width
            hex("41 42"),                    // ends early at a zero byte
            hex("43 61 66 C3 A9 20 20 20"),  // two-byte form
            hex("E2 82 AC 41 20 20 20 20"),  // three-byte form
            hex("ED A0 BD ED B8 80 20 20"),  // a surrogate pair, six bytes
            hex("C0 80 41 20 20 20 20 20"),  // U+0000 as the VM writes it
            hex("F0 9F 98 80 20 20 20 20"),  // standard UTF-8 of U+1F600: not modified UTF-8
            hex("41 E2 82 20 20 20 20 20"),  // cut inside a character
            hex("C1 81 FF 80 20 20 20 20"),  // overlong and stray bytes
            hex("41 42 43 44 45 46 47 E2"),  // cut at the width
        };
        String[] records = new String[codes.length];
        for (int index = 0; index < codes.length; index++) {
            records[index] = mapping(codes[index], "B" + index, "S1");
        }
        DirectoryFile.writeMappings(style, records);
        String[] listed = DirectoryBridge.listFirstCodes("S1");
        assertEquals(codes.length, listed.length);
        for (int index = 0; index < codes.length; index++) {
            assertEquals(DirectoryBridge.findFirstCode("S1", "B" + index), listed[index], "code " + index);
        }
        assertEquals("Caf\u00e9   ", listed[2]);
        assertEquals("\u20acA    ", listed[3]);
        assertEquals("\ud83d\ude00  ", listed[4]);
        assertEquals("\u0000A     ", listed[5]);
    }

    /**
     * Codes that are ASCII but for one byte, at each of the eight positions,
     * or that end at a zero byte at each position: the forms on either side of
     * the usual code, eight ASCII bytes, whose strings are made another way.
     * Each gives the string of its bytes read one character per byte up to
     * the zero, and the lookup's string: in one listing of them all, and in a
     * listing of its own between two plain ASCII codes, where it alone keeps
     * the listing from being one of plain ASCII codes only (for the first
     * form, eight ASCII bytes, it is one).
     */
    @ParameterizedTest
    @EnumSource(ClientStyle.class)
    void givesTheStringsOfCodesNextToPlainAsciiByteForByte(ClientStyle style) {
        List<byte[]> codes = new ArrayList<>();
        codes.add("ABCDEFGH".getBytes(StandardCharsets.US_ASCII));
        for (int position = 0; position < DirectoryBridge.CODE_WIDTH; position++) {
            for (int high : new int[] {0x80, 0xE9, 0xFF}) {
                byte[] code = "ABCDEFGH".getBytes(StandardCharsets.US_ASCII);
                code[position] = (byte) high;
                codes.add(code);
            }
            byte[] ended = "ABCDEFGH".getBytes(StandardCharsets.US_ASCII);
            Arrays.fill(ended, position, ended.length, (byte) 0);
            codes.add(ended);
        }
        List<String> records = new ArrayList<>();
        List<String> alone = new ArrayList<>();  // each code between two plain ones, scope P<index>
        for (int index = 0; index < codes.size(); index++) {
            StringBuilder pairs = new StringBuilder();
            for (byte each : codes.get(index)) {
                pairs.append(pairs.length() == 0 ? "" : " ").append(String.format("%02X", each & 0xFF));
            }
            records.add(mapping(hex(pairs.toString()), "B" + index, "S1"));
            alone.add(mapping("PLAINONE", "C", "P" + index));
            alone.add(mapping(hex(pairs.toString()), "C", "P" + index));
            alone.add(mapping("PLAINTWO", "C", "P" + index));
        }
        records.addAll(alone);
        DirectoryFile.writeMappings(style, records.toArray(new String[0]));
        String[] listed = DirectoryBridge.listFirstCodes("S1");
        String[] seconds = DirectoryBridge.listSecondCodes("S1");
        assertEquals(codes.size(), listed.length);
        assertEquals(codes.size(), seconds.length);
        for (int index = 0; index < codes.size(); index++) {
            byte[] code = codes.get(index);
            int length = 0;
            while (length < code.length && code[length] != 0) {
                length++;
            }
            String bytes = new String(code, 0, length, StandardCharsets.ISO_8859_1);
            assertEquals(bytes, listed[index], "code " + index);
            assertEquals(DirectoryBridge.findFirstCode("S1", "B" + index), listed[index], "code " + index);
            assertEquals(("B" + index + "        ").substring(0, 8), seconds[index], "second code " + index);
            assertArrayEquals(new String[] {"PLAINONE", bytes, "PLAINTWO"}, DirectoryBridge.listFirstCodes("P" + index),
                    "code " + index + " between plain ones");
        }
    }

    /**
     * Listings that mix ASCII codes and others in every order, up to three
     * codes, each listing a scope of its own with the scopes' records
     * interleaved: ASCII codes and the others reach Java by different ways,
     * and each string must still be its own code's, the lookup's string.
     */
    @ParameterizedTest
    @EnumSource(ClientStyle.class)
    void keepsEachStringInItsPlaceWhereAsciiAndOtherCodesMixInAnyOrder(ClientStyle style) {
        String[][] kinds = {
            {"41 42 43 44 45 46 47 48", "ABCDEFGH"},         // ASCII, the whole width
            {"41 42", "AB"},                                 // ASCII, ending at a zero byte
            {"43 61 66 C3 A9 20 20 20", "Caf\u00e9   "},      // a two-byte form
            {"FF 80 41", "\u00ff\u0080A"},                    // stray bytes, ending at a zero byte
        };
        List<List<Integer>> listings = new ArrayList<>();
        for (int length = 1; length <= 3; length++) {
            int orders = (int) Math.pow(kinds.length, length);
            for (int order = 0; order < orders; order++) {
                List<Integer> listing = new ArrayList<>();
                for (int place = 0, rest = order; place < length; place++, rest /= kinds.length) {
                    listing.add(rest % kinds.length);
                }
                listings.add(listing);
            }
        }
        List<String> records = new ArrayList<>();
        for (int place = 0; place < 3; place++) {
            for (int scope = 0; scope < listings.size(); scope++) {
                if (place < listings.get(scope).size()) {
                    records.add(mapping(hex(kinds[listings.get(scope).get(place)][0]), "B" + records.size(),
                            "S" + scope));
                }
            }
        }
        DirectoryFile.writeMappings(style, records.toArray(new String[0]));
        for (int scope = 0; scope < listings.size(); scope++) {
            List<Integer> listing = listings.get(scope);
            String[] expected = new String[listing.size()];
            for (int place = 0; place < expected.length; place++) {
                expected[place] = kinds[listing.get(place)][1];
            }
            assertArrayEquals(expected, DirectoryBridge.listFirstCodes("S" + scope), "scope S" + scope);
        }
        assertEquals("Caf\u00e9   ", DirectoryBridge.findFirstCode("S2", "B2"));
        assertEquals("\u00ff\u0080A", DirectoryBridge.findFirstCode("S3", "B3"));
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
