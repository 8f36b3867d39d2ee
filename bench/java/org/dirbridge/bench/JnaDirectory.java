package org.dirbridge.bench;

import static org.dirbridge.bench.ClientRecords.BLANKS;
import static org.dirbridge.bench.ClientRecords.CODE_WIDTH;
import static org.dirbridge.bench.ClientRecords.DEFAULT_TEXT;
import static org.dirbridge.bench.ClientRecords.ENTRY_ID;
import static org.dirbridge.bench.ClientRecords.ENTRY_KIND;
import static org.dirbridge.bench.ClientRecords.ENTRY_NAME;
import static org.dirbridge.bench.ClientRecords.ENTRY_RECORD_SIZE;
import static org.dirbridge.bench.ClientRecords.FIRST_CODE;
import static org.dirbridge.bench.ClientRecords.KIND6_ID;
import static org.dirbridge.bench.ClientRecords.MAPPING_RECORD_SIZE;
import static org.dirbridge.bench.ClientRecords.NAME_TEXT_MAX;
import static org.dirbridge.bench.ClientRecords.NAME_WIDTH;
import static org.dirbridge.bench.ClientRecords.NEEDS_INITIALIZE;
import static org.dirbridge.bench.ClientRecords.NO_MATCH_TEXT;
import static org.dirbridge.bench.ClientRecords.OVERRIDE_ID;
import static org.dirbridge.bench.ClientRecords.OVERRIDE_NAME;
import static org.dirbridge.bench.ClientRecords.RETURN_CODE;
import static org.dirbridge.bench.ClientRecords.SCOPE_CODE;
import static org.dirbridge.bench.ClientRecords.SECOND_CODE;
import static org.dirbridge.bench.ClientRecords.STATUS_SIZE;
import static org.dirbridge.bench.ClientRecords.isDelimiter;
import static org.dirbridge.bench.ClientRecords.key;

import com.sun.jna.Memory;
import com.sun.jna.Native;
import com.sun.jna.Pointer;
import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.function.Predicate;

/**
 * The five queries written in Java over the directory client's eight
 * operations, reached through JNA: what a Java developer writes to query the
 * client without native code of their own. Operations are bound by direct
 * mapping with plain pointers, the fastest way JNA offers; each record is
 * copied into a reused array once and matched there.
 *
 * <p>Answers as {@code DirectoryBridge} does for ASCII text. Keys are made
 * from standard UTF-8 rather than the VM's modified UTF-8, which differs only
 * for U+0000 and characters outside the Basic Multilingual Plane.
 */
final class JnaDirectory {

    /** The client's operations, bound to {@code libDirectoryClient} by direct mapping. */
    private static final class Client {
        static {
            Native.register("DirectoryClient");
        }

        static native int OpenMappingList(Pointer selector, Pointer handle, Pointer count, Pointer status);

        static native int NextMapping(short handle, Pointer record, Pointer status);

        static native int CloseMappingList(short handle, Pointer status);

        static native int OpenEntryList(Pointer handle, Pointer count, Pointer status);

        static native int NextEntry(short handle, Pointer record, Pointer status);

        static native int CloseEntryList(short handle, Pointer status);

        static native int GetCurrentId(Pointer buffer12, Pointer status);

        static native int InitializeClient(Pointer first, Pointer second, Pointer third, Pointer status);
    }

    private static final Memory SELECTOR = new Memory(4);

    static {
        SELECTOR.write(0, new byte[] {'M', 'A', 'P', 0}, 0, 4);
    }

    private JnaDirectory() {
    }

    /**
     * The native memory one query hands the client: the status block, the
     * handle, the count, the record pointer and the current identifier, in
     * one allocation freed when the query ends.
     */
    private static final class Frame implements AutoCloseable {
        private final Memory memory = new Memory(STATUS_SIZE + 4 + Native.POINTER_SIZE + 12);
        final Pointer status = memory.share(0, STATUS_SIZE);
        final Pointer handle = memory.share(STATUS_SIZE, 2);
        final Pointer count = memory.share(STATUS_SIZE + 2, 2);
        final Pointer record = memory.share(STATUS_SIZE + 4, Native.POINTER_SIZE);
        final Pointer currentId = memory.share(STATUS_SIZE + 4 + Native.POINTER_SIZE, 12);

        int returnCode() {
            return status.getInt(RETURN_CODE);
        }

        short handle() {
            return handle.getShort(0);
        }

        int count() {
            return Short.toUnsignedInt(count.getShort(0));
        }

        @Override
        public void close() {
            memory.close();
        }
    }

    static String findFirstCode(String scope, String secondCode) {
        return findCode(scope, secondCode, SECOND_CODE, FIRST_CODE);
    }

    static String findSecondCode(String scope, String firstCode) {
        return findCode(scope, firstCode, FIRST_CODE, SECOND_CODE);
    }

    static String[] listFirstCodes(String scope) {
        return listCodes(scope, FIRST_CODE);
    }

    static String[] listSecondCodes(String scope) {
        return listCodes(scope, SECOND_CODE);
    }

    private static String findCode(String scope, String code, int keyOffset, int resultOffset) {
        if (scope == null || code == null) {
            return DEFAULT_TEXT;
        }
        byte[] scopeKey = key(scope, CODE_WIDTH);
        byte[] codeKey = key(code, CODE_WIDTH);
        String[] found = {DEFAULT_TEXT};
        walkMappings(record -> {
            if (fieldEquals(record, keyOffset, codeKey) && fieldEquals(record, SCOPE_CODE, scopeKey)) {
                found[0] = text(record, resultOffset, CODE_WIDTH);
                return true;
            }
            return false;
        });
        return found[0];
    }

    private static String[] listCodes(String scope, int codeOffset) {
        if (scope == null) {
            return null;
        }
        byte[] scopeKey = key(scope, CODE_WIDTH);
        List<String> codes = new ArrayList<>();
        boolean read = walkMappings(record -> {
            if (fieldEquals(record, SCOPE_CODE, scopeKey)) {
                codes.add(text(record, codeOffset, CODE_WIDTH));
            }
            return false;
        });
        return !read || codes.isEmpty() ? null : codes.toArray(new String[0]);
    }

    /**
     * Hands each record of the mapping list, copied into one reused array, to
     * {@code stopAt} until it answers true. False when the list could not be
     * read.
     */
    private static boolean walkMappings(Predicate<byte[]> stopAt) {
        byte[] record = new byte[MAPPING_RECORD_SIZE];
        try (Frame frame = new Frame()) {
            Client.OpenMappingList(SELECTOR, frame.handle, frame.count, frame.status);
            if (frame.returnCode() != 0) {
                return false;
            }
            short handle = frame.handle();
            try {
                for (int index = frame.count(); index > 0; index--) {
                    Client.NextMapping(handle, frame.record, frame.status);
                    if (frame.returnCode() != 0) {
                        return false;
                    }
                    frame.record.getPointer(0).read(0, record, 0, MAPPING_RECORD_SIZE);
                    if (stopAt.test(record)) {
                        return true;
                    }
                }
                return true;
            } finally {
                Client.CloseMappingList(handle, frame.status);
            }
        }
    }

    static String[] resolveEntry(String name, String id) {
        String[] answer = {DEFAULT_TEXT, DEFAULT_TEXT};
        if (name == null || id == null) {
            return answer;
        }
        byte[] nameKey = key(name, NAME_WIDTH);
        byte[] idKey = key(id, CODE_WIDTH);
        byte[] record = new byte[ENTRY_RECORD_SIZE];
        try (Frame frame = new Frame()) {
            Client.OpenEntryList(frame.handle, frame.count, frame.status);
            if (frame.returnCode() == NEEDS_INITIALIZE) {
                Client.InitializeClient(null, null, null, frame.status);
                Client.OpenEntryList(frame.handle, frame.count, frame.status);
            }
            if (frame.returnCode() != 0) {
                return answer;
            }
            short handle = frame.handle();
            try {
                for (int index = frame.count(); index > 0; index--) {
                    Client.NextEntry(handle, frame.record, frame.status);
                    if (frame.returnCode() != 0) {
                        return answer;
                    }
                    frame.record.getPointer(0).read(0, record, 0, ENTRY_RECORD_SIZE);
                    if (record[ENTRY_KIND] == 6) {
                        if (identifierMatches(record, KIND6_ID, idKey)) {
                            answer[1] = text(record, ENTRY_ID, CODE_WIDTH);
                            return answer;
                        }
                    } else if (entryMatches(record, nameKey, idKey)) {
                        answer[0] = text(record, ENTRY_NAME, NAME_TEXT_MAX);
                        answer[1] = text(record, ENTRY_ID, CODE_WIDTH);
                        return answer;
                    }
                }
            } finally {
                Client.CloseEntryList(handle, frame.status);
            }
            Client.GetCurrentId(frame.currentId, frame.status);
            boolean current = frame.returnCode() == 0 && Arrays.equals(frame.currentId.getByteArray(0, CODE_WIDTH), idKey);
            if (!current) {
                answer[0] = NO_MATCH_TEXT;
                answer[1] = NO_MATCH_TEXT;
            }
            return answer;
        }
    }

    /** The id equals the override field, or that is blank and the id equals entryId. */
    private static boolean identifierMatches(byte[] record, int overrideOffset, byte[] idKey) {
        return fieldEquals(record, overrideOffset, idKey)
                || (fieldEquals(record, overrideOffset, BLANKS, CODE_WIDTH) && fieldEquals(record, ENTRY_ID, idKey));
    }

    private static boolean entryMatches(byte[] record, byte[] nameKey, byte[] idKey) {
        if (!identifierMatches(record, OVERRIDE_ID, idKey)) {
            return false;
        }
        byte[] overrideName = normalisedName(record, OVERRIDE_NAME);
        if (Arrays.equals(overrideName, nameKey)) {
            return true;
        }
        return fieldEquals(overrideName, 0, BLANKS, NAME_WIDTH)
                && Arrays.equals(normalisedName(record, ENTRY_NAME), nameKey);
    }

    /** A name field as its leading blanks and commas and its first token, then blanks. */
    private static byte[] normalisedName(byte[] record, int offset) {
        int end = 0;
        while (end < NAME_WIDTH && isDelimiter(record[offset + end])) {
            end++;
        }
        while (end < NAME_WIDTH && record[offset + end] != 0 && !isDelimiter(record[offset + end])) {
            end++;
        }
        byte[] name = Arrays.copyOf(BLANKS, NAME_WIDTH);
        System.arraycopy(record, offset, name, 0, end);
        return name;
    }

    private static boolean fieldEquals(byte[] record, int offset, byte[] key) {
        return fieldEquals(record, offset, key, key.length);
    }

    private static boolean fieldEquals(byte[] record, int offset, byte[] key, int width) {
        return Arrays.equals(record, offset, offset + width, key, 0, width);
    }

    /** The field's bytes up to its first zero byte, at most {@code width}. */
    private static String text(byte[] record, int offset, int width) {
        int length = 0;
        while (length < width && record[offset + length] != 0) {
            length++;
        }
        return new String(record, offset, length, StandardCharsets.UTF_8);
    }
}
