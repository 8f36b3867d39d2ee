package org.dirbridge.bench;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.StandardCopyOption;
import org.dirbridge.DirectoryBridge;

/**
 * A directory file for the benchmark: a mapping list and an entry list of
 * the same number of records, every mapping in one scope, and the answers
 * the queries must give on it.
 *
 * <p>Mapping record i holds the first code {@code F<i>} and the second code
 * {@code S<i>}. Entry i is plain ({@code E<i>}, {@code NAME<i>, GIVEN}),
 * except that every sixteenth one is known by an override name and
 * identifier and every sixteenth other one is of kind 6.
 */
final class GeneratedDirectory {

    static final String SCOPE = "SCOPE1";
    static final String MISSING_CODE = "NOWHERE";
    static final String MISSING_NAME = "NOBODY";
    static final String MISSING_ID = "E9999999";
    static final String CURRENT_ID = "U0000001";
    static final String DEFAULT_TEXT = DirectoryBridge.DEFAULT_TEXT;
    static final String NO_MATCH_TEXT = DirectoryBridge.NO_MATCH_TEXT;

    static final int CODE_WIDTH = 8;
    static final int NAME_WIDTH = 21;

    private GeneratedDirectory() {
    }

    static String firstCode(int index) {
        return blankFilled("F" + index, CODE_WIDTH);
    }

    static String secondCode(int index) {
        return blankFilled("S" + index, CODE_WIDTH);
    }

    private static boolean hasOverride(int index) {
        return index % 16 == 5;
    }

    private static boolean isKind6(int index) {
        return index % 16 == 11;
    }

    private static String entryId(int index) {
        return String.format("E%07d", index);
    }

    private static String entryName(int index) {
        return "NAME" + index + ", GIVEN";
    }

    /** The name and id arguments of a resolveEntry that finds entry {@code index}. */
    static String[] entryArguments(int index) {
        if (isKind6(index)) {
            return new String[] {"", String.format("K%07d", index)};
        }
        if (hasOverride(index)) {
            return new String[] {"ALIAS" + index, String.format("X%07d", index)};
        }
        return new String[] {"NAME" + index, entryId(index)};
    }

    /** resolveEntry's answer when it finds entry {@code index}. */
    static String[] entryAnswer(int index) {
        String name = isKind6(index) ? DEFAULT_TEXT : blankFilled(entryName(index), NAME_WIDTH);
        return new String[] {name, entryId(index)};
    }

    static String blankFilled(String text, int width) {
        StringBuilder filled = new StringBuilder(text);
        while (filled.length() < width) {
            filled.append(' ');
        }
        return filled.toString();
    }

    /** The directory file's text for {@code records} records of each list. */
    static String json(int records) {
        StringBuilder json = new StringBuilder(records * 160 + 100);
        json.append("{\"currentId\": \"").append(CURRENT_ID).append("\",\n\"mappingList\": {\"records\": [\n");
        for (int index = 0; index < records; index++) {
            json.append(index == 0 ? "" : ",\n")
                    .append("{\"firstCode\": \"F").append(index)
                    .append("\", \"secondCode\": \"S").append(index)
                    .append("\", \"scopeCode\": \"").append(SCOPE).append("\"}");
        }
        json.append("]},\n\"entryList\": {\"entries\": [\n");
        for (int index = 0; index < records; index++) {
            json.append(index == 0 ? "" : ",\n")
                    .append("{\"entryId\": \"").append(entryId(index))
                    .append("\", \"entryName\": \"").append(entryName(index)).append('"');
            if (hasOverride(index)) {
                json.append(", \"overrideName\": \"ALIAS").append(index)
                        .append(", OTHER\", \"overrideId\": \"").append(String.format("X%07d", index)).append('"');
            }
            if (isKind6(index)) {
                json.append(", \"entryKind\": 6, \"kind6Id\": \"").append(String.format("K%07d", index)).append('"');
            }
            json.append('}');
        }
        return json.append("]}}\n").toString();
    }

    /**
     * Puts the directory of {@code records} records in place at {@code live},
     * written aside and renamed, so the client reads a whole file and sees
     * that it changed.
     */
    static void install(int records, Path live) throws IOException {
        Path aside = live.resolveSibling(live.getFileName() + ".new");
        Files.write(aside, json(records).getBytes(StandardCharsets.UTF_8));
        Files.move(aside, live, StandardCopyOption.REPLACE_EXISTING, StandardCopyOption.ATOMIC_MOVE);
    }
}
