package org.dirbridge;

import static org.junit.jupiter.api.Assertions.assertAll;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.ByteArrayOutputStream;
import java.io.DataOutputStream;
import java.io.IOException;
import java.io.UncheckedIOException;
import java.lang.reflect.Method;
import java.lang.reflect.Modifier;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.HashSet;
import java.util.List;
import java.util.Objects;
import java.util.Set;
import java.util.stream.Collectors;
import java.util.stream.Stream;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.function.Executable;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.MethodSource;

/**
 * Every native method, found by reflection, called with every hostile argument
 * in every position: nulls, empty and huge strings, U+0000, lone surrogates,
 * supplementary characters and characters cut at the width. The directory
 * holds, for each argument, records whose fields are that argument's keys, so
 * each answer follows from the key rule alone: an argument matches only the
 * records made from it, and its answer reads as its cut, blank-filled bytes.
 */
class BadArgumentTest {

    private static final String D = DirectoryBridge.DEFAULT_TEXT;
    private static final String NM = DirectoryBridge.NO_MATCH_TEXT;
    private static final String CURRENT_ID = "U0000001";

    /** A hostile argument and the texts its two keys read as when a record holds them. */
    static final class Argument {
        final String label;
        final String text;
        final String asCode;
        final String asName;

        Argument(String label, String text, String asCode, String asName) {
            this.label = label;
            this.text = text;
            this.asCode = asCode;
            this.asName = asName;
        }

        @Override
        public String toString() {
            return label;
        }
    }

    static final List<Argument> ARGUMENTS = List.of(
            new Argument("empty", "", blanks(8), blanks(21)),
            new Argument("1 MiB of ASCII", "A".repeat(1 << 20), "AAAAAAAA", "A".repeat(21)),
            new Argument("3 MiB of three-byte characters", "\u20ac".repeat(1 << 20),
                    "\u20ac\u20ac\u00e2\u0082", "\u20ac".repeat(7)),
            new Argument("U+0000", "\u0000", "\u0000" + blanks(6), "\u0000" + blanks(19)),
            new Argument("U+0000 cut at 8 bytes", "ABCDEFG\u0000", "ABCDEFG\u00c0", "ABCDEFG\u0000" + blanks(12)),
            new Argument("lone high surrogate", "\ud83d", "\ud83d" + blanks(5), "\ud83d" + blanks(18)),
            new Argument("lone low surrogate", "\ude00", "\ude00" + blanks(5), "\ude00" + blanks(18)),
            new Argument("surrogates in reverse order", "\ude00\ud83d", "\ude00\ud83d" + blanks(2),
                    "\ude00\ud83d" + blanks(15)),
            new Argument("supplementary character", "\ud83d\ude00", "\ud83d\ude00" + blanks(2),
                    "\ud83d\ude00" + blanks(15)),
            new Argument("two-byte character cut at 8 bytes", "ABCDEFG\u00e9", "ABCDEFG\u00c3",
                    "ABCDEFG\u00e9" + blanks(12)),
            new Argument("three-byte character cut at 8 bytes", "ABCDEF\u20ac", "ABCDEF\u00e2\u0082",
                    "ABCDEF\u20ac" + blanks(12)),
            new Argument("supplementary character cut at 8 bytes", "ABC\ud83d\ude00", "ABC\ud83d\u00ed\u00b8",
                    "ABC\ud83d\ude00" + blanks(12)),
            new Argument("two-byte character cut at 21 bytes", "abcdefghijklmnopqrst\u00e9", "abcdefgh",
                    "abcdefghijklmnopqrst\u00c3"),
            new Argument("supplementary character cut at 21 bytes", "0123456789012345678\ud83d\ude00", "01234567",
                    "0123456789012345678\u00ed\u00a0"));

    /**
     * Each argument's records: a mapping whose three codes are its 8-byte key,
     * and an entry whose identifiers are its 8-byte key and whose names its
     * 21-byte key. The override fields hold the keys too: a blank override
     * would let a blank argument match every entry.
     */
    private static void writeDirectory() {
        List<String> keys8 = ARGUMENTS.stream().map(argument -> hexKey(argument.text, 8)).collect(Collectors.toList());
        List<String> keys21 = ARGUMENTS.stream().map(argument -> hexKey(argument.text, 21)).collect(Collectors.toList());
        // The answers above hold only while no two arguments share a key and none is the current identifier.
        assertEquals(keys8.size(), new HashSet<>(keys8).size(), "two arguments share an 8-byte key");
        assertEquals(keys21.size(), new HashSet<>(keys21).size(), "two arguments share a 21-byte key");
        assertFalse(keys8.contains(hexKey(CURRENT_ID, 8)), "an argument is the current identifier");
        StringBuilder mappings = new StringBuilder();
        StringBuilder entries = new StringBuilder();
        for (int i = 0; i < ARGUMENTS.size(); i++) {
            String code = DirectoryFile.hex(keys8.get(i));
            String separator = i == 0 ? "" : ",\n";
            mappings.append(separator).append(DirectoryFile.mapping(code, code, code));
            String name = DirectoryFile.hex(keys21.get(i));
            entries.append(separator).append("{\"entryId\": ").append(code).append(", \"entryName\": ").append(name)
                    .append(", \"overrideId\": ").append(code).append(", \"overrideName\": ").append(name).append('}');
        }
        DirectoryFile.write("{\"currentId\": \"" + CURRENT_ID + "\", \"mappingList\": {\"records\": [" + mappings
                + "]}, \"entryList\": {\"entries\": [" + entries + "]}}");
    }

    /** The answer the rules give; a null element stands for a null argument. */
    private static Object expected(Method method, Argument[] arguments) {
        if (Arrays.asList(arguments).contains(null)) {
            return Natives.failureAnswer(method);
        }
        Argument first = arguments[0];
        boolean sameArgument = Arrays.stream(arguments).allMatch(argument -> argument == first);
        switch (method.getName()) {
            case "findFirstCode":
            case "findSecondCode":
                return sameArgument ? first.asCode : D;
            case "listFirstCodes":
            case "listSecondCodes":
                return new String[] {first.asCode};
            case "resolveEntry":
                return sameArgument ? new String[] {first.asName, first.asCode} : new String[] {NM, NM};
            default:
                throw new AssertionError("no rule for " + method);
        }
    }

    @Test
    void theClassDeclaresTheFiveNativeMethods() {
        Set<String> names = Natives.ALL.stream().map(Method::getName).collect(Collectors.toSet());
        assertEquals(Set.of("findFirstCode", "findSecondCode", "listFirstCodes", "listSecondCodes", "resolveEntry"),
                names);
        for (Method method : Natives.ALL) {
            assertTrue(Modifier.isPublic(method.getModifiers()) && Modifier.isStatic(method.getModifiers()),
                    method::toString);
            assertTrue(Arrays.stream(method.getParameterTypes()).allMatch(type -> type == String.class),
                    method::toString);
        }
    }

    static Stream<Method> natives() {
        return Natives.ALL.stream();
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("natives")
    void everyArgumentInEveryPositionGetsTheAnswerOfItsKeys(Method method) {
        writeDirectory();
        List<Executable> checks = new ArrayList<>();
        for (Argument[] arguments : combinations(method.getParameterCount())) {
            Object[] texts = Arrays.stream(arguments).map(argument -> argument == null ? null : argument.text)
                    .toArray();
            Object expected = expected(method, arguments);
            Object answer = Natives.call(method, texts);
            checks.add(() -> assertTrue(Objects.deepEquals(expected, answer),
                    () -> Natives.describe(method, texts) + " with " + Arrays.toString(arguments) + " answered "
                            + Natives.describe(answer) + ", expected " + Natives.describe(expected)));
        }
        assertAll(method.getName(), checks);
    }

    /** Every choice of null or a hostile argument for each of `arity` positions. */
    private static List<Argument[]> combinations(int arity) {
        List<Argument> choices = new ArrayList<>();
        choices.add(null);
        choices.addAll(ARGUMENTS);
        List<Argument[]> combinations = new ArrayList<>();
        combinations.add(new Argument[0]);
        for (int position = 0; position < arity; position++) {
            List<Argument[]> longer = new ArrayList<>();
            for (Argument[] prefix : combinations) {
                for (Argument choice : choices) {
                    Argument[] combination = Arrays.copyOf(prefix, prefix.length + 1);
                    combination[prefix.length] = choice;
                    longer.add(combination);
                }
            }
            combinations = longer;
        }
        return combinations;
    }

    /**
     * A key as hex pairs: the text's modified UTF-8 bytes (the JDK's own
     * encoder) cut at the width, blank-filled to it.
     */
    private static String hexKey(String text, int width) {
        byte[] key = new byte[width];
        Arrays.fill(key, (byte) ' ');
        byte[] bytes = modifiedUtf8(text.substring(0, Math.min(text.length(), width)));
        System.arraycopy(bytes, 0, key, 0, Math.min(bytes.length, width));
        StringBuilder hex = new StringBuilder();
        for (byte b : key) {
            hex.append(hex.length() == 0 ? "" : " ").append(String.format("%02X", b & 0xFF));
        }
        return hex.toString();
    }

    private static byte[] modifiedUtf8(String text) {
        ByteArrayOutputStream buffer = new ByteArrayOutputStream();
        try (DataOutputStream out = new DataOutputStream(buffer)) {
            out.writeUTF(text);
        } catch (IOException e) {
            throw new UncheckedIOException(e);
        }
        byte[] withLength = buffer.toByteArray();
        return Arrays.copyOfRange(withLength, 2, withLength.length);  // writeUTF puts a two-byte length first
    }

    private static String blanks(int count) {
        return " ".repeat(count);
    }
}
