package org.dirbridge.bench;

import java.lang.invoke.MethodHandles;
import java.lang.invoke.VarHandle;
import java.nio.ByteOrder;
import java.nio.charset.StandardCharsets;

/**
 * Strings from record bytes by the library's rule, for the bench's peers: a
 * field's bytes up to its first zero byte, as Latin-1 when every one is
 * ASCII, else decoded leniently: each well-formed sequence of the VM's
 * modified UTF-8 gives its character, each other byte the character of its
 * value.
 */
final class CodeText {

    static final int CODE_WIDTH = 8;

    private static final VarHandle LONG = MethodHandles.byteArrayViewVarHandle(long[].class, ByteOrder.nativeOrder());
    private static final long LOW_BITS = 0x0101010101010101L;
    private static final long HIGH_BITS = 0x8080808080808080L;

    private CodeText() {
    }

    /** The strings of {@code count} codes of {@value #CODE_WIDTH} raw bytes each, in order. */
    static String[] codeStrings(byte[] table, int count) {
        String[] strings = new String[count];
        for (int index = 0, offset = 0; index < count; index++, offset += CODE_WIDTH) {
            strings[index] = code(table, offset);
        }
        return strings;
    }

    /**
     * The string of the code at {@code offset}: eight ASCII bytes, none zero,
     * tested as one word and made a Latin-1 string by the constructor that
     * copies bytes as they stand (no charset looked up).
     */
    @SuppressWarnings("deprecation")
    static String code(byte[] bytes, int offset) {
        long word = (long) LONG.get(bytes, offset);
        // With no high bit set, a byte's high bit after the subtraction means it was zero.
        if (((word | (word - LOW_BITS)) & HIGH_BITS) == 0) {
            return new String(bytes, 0, offset, CODE_WIDTH);
        }
        return text(bytes, offset, CODE_WIDTH);
    }

    /** The string of a field of {@code width} bytes at {@code offset}, up to its first zero byte. */
    static String text(byte[] bytes, int offset, int width) {
        int length = 0;
        boolean ascii = true;
        while (length < width && bytes[offset + length] != 0) {
            ascii &= bytes[offset + length] >= 0;
            length++;
        }
        return ascii ? new String(bytes, offset, length, StandardCharsets.ISO_8859_1)
                : leniently(bytes, offset, length);
    }

    private static boolean isContinuation(byte b) {
        return (b & 0xC0) == 0x80;
    }

    private static String leniently(byte[] bytes, int offset, int length) {
        char[] chars = new char[length];
        int made = 0;
        int end = offset + length;
        for (int at = offset; at < end;) {
            int lead = bytes[at] & 0xFF;
            if (lead < 0x80) {
                chars[made++] = (char) lead;
                at++;
                continue;
            }
            if ((lead & 0xE0) == 0xC0 && end - at >= 2 && isContinuation(bytes[at + 1])) {
                int value = ((lead & 0x1F) << 6) | (bytes[at + 1] & 0x3F);
                if (value >= 0x80 || (lead == 0xC0 && (bytes[at + 1] & 0xFF) == 0x80)) {  // overlong but for U+0000
                    chars[made++] = (char) value;
                    at += 2;
                    continue;
                }
            } else if ((lead & 0xF0) == 0xE0 && end - at >= 3 && isContinuation(bytes[at + 1])
                    && isContinuation(bytes[at + 2])) {
                int value = ((lead & 0x0F) << 12) | ((bytes[at + 1] & 0x3F) << 6) | (bytes[at + 2] & 0x3F);
                if (value >= 0x800) {
                    chars[made++] = (char) value;
                    at += 3;
                    continue;
                }
            }
            chars[made++] = (char) lead;  // no valid sequence begins here
            at++;
        }
        return new String(chars, 0, made);
    }
}
