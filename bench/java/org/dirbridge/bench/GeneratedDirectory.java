package org.dirbridge.bench;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.StandardCopyOption;
import org.dirbridge.DirectoryBridge;

/**
 * A directory file for the benchmark, a mapping list and an entry list of
 * the same number of records, and the answers the queries must give on it.
 * Two kinds:
 *
 * <ul>
 * <li>plain: mapping record i holds the first code {@code F<i>}, the second
 * code {@code S<i>} and the scope {@code SCOPE1}; entry i is {@code E<i>},
 * {@code NAME<i>, GIVEN};</li>
 * <li>mixed: the codes and names hold characters outside ASCII
 * ({@code €}, {@code É}), and the records fall into scopes of 1 %, 10 % and
 * 50 % of the list (and the rest).</li>
 * </ul>
 *
 * <p>In both, every sixteenth entry is known by an override name and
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

    /** The mixed directory's scopes, by the percentage of the list each holds. */
    static final int[] SELECTIVITIES = {1, 10, 50};

    final int records;
    final boolean mixed;

    GeneratedDirectory(int records, boolean mixed) {
        this.records = records;
        this.mixed = mixed;
    }

    /** The scope of mixed record i: i % 100 below 1, 11 or 61 gives P01, P10, P50. */
    private static String mixedScope(int index) {
        int hundredth = index % 100;
        return hundredth < 1 ? "P01" : hundredth < 11 ? "P10" : hundredth < 61 ? "P50" : "REST";
    }

    static String scopeOf(int selectivity) {
        return String.format("P%02d", selectivity);
    }

    String scope(int index) {
        return mixed ? mixedScope(index) : SCOPE;
    }

    /** The first index in {@code scope} at or after {@code from}, or -1. */
    int firstIn(String scope, int from) {
        for (int index = from; index < records; index++) {
            if (scope(index).equals(scope)) {
                return index;
            }
        }
        return -1;
    }

    private String firstText(int index) {
        return mixed ? "€" + Integer.toString(index, 36).toUpperCase() : "F" + index;
    }

    private String secondText(int index) {
        return mixed ? "É" + index : "S" + index;
    }

    String firstCode(int index) {
        return blankFilled(firstText(index), CODE_WIDTH);
    }

    String secondCode(int index) {
        return blankFilled(secondText(index), CODE_WIDTH);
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

    private String nameToken(int index) {
        return (mixed ? "NAMÉ" : "NAME") + index;
    }

    private String entryName(int index) {
        return nameToken(index) + ", GIVEN";
    }

    /** The name and id arguments of a resolveEntry that finds entry {@code index}. */
    String[] entryArguments(int index) {
        if (isKind6(index)) {
            return new String[] {"", String.format("K%07d", index)};
        }
        if (hasOverride(index)) {
            return new String[] {"ALIAS" + index, String.format("X%07d", index)};
        }
        return new String[] {nameToken(index), entryId(index)};
    }

    /** resolveEntry's answer when it finds entry {@code index}. */
    String[] entryAnswer(int index) {
        String name = isKind6(index) ? DEFAULT_TEXT : blankFilled(entryName(index), NAME_WIDTH);
        return new String[] {name, entryId(index)};
    }

    /** Text blank-filled to a width of UTF-8 bytes, as the client's fields are. */
    static String blankFilled(String text, int width) {
        StringBuilder filled = new StringBuilder(text);
        for (int bytes = text.getBytes(StandardCharsets.UTF_8).length; bytes < width; bytes++) {
            filled.append(' ');
        }
        return filled.toString();
    }

    /** The directory file's text. */
    String json() {
        StringBuilder json = new StringBuilder(records * 160 + 100);
        json.append("{\"currentId\": \"").append(CURRENT_ID).append("\",\n\"mappingList\": {\"records\": [\n");
        for (int index = 0; index < records; index++) {
            json.append(index == 0 ? "" : ",\n")
                    .append("{\"firstCode\": \"").append(firstText(index))
                    .append("\", \"secondCode\": \"").append(secondText(index))
                    .append("\", \"scopeCode\": \"").append(scope(index)).append("\"}");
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
     * Puts the directory in place at {@code live}, written aside and renamed,
     * so the client reads a whole file and sees that it changed.
     */
    void install(Path live) throws IOException {
        Path aside = live.resolveSibling(live.getFileName() + ".new");
        Files.write(aside, json().getBytes(StandardCharsets.UTF_8));
        Files.move(aside, live, StandardCopyOption.REPLACE_EXISTING, StandardCopyOption.ATOMIC_MOVE);
    }
}
