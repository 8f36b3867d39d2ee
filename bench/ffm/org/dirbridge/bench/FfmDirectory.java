package org.dirbridge.bench;

import static java.lang.foreign.ValueLayout.ADDRESS;
import static java.lang.foreign.ValueLayout.JAVA_BYTE;
import static java.lang.foreign.ValueLayout.JAVA_INT;
import static java.lang.foreign.ValueLayout.JAVA_LONG_UNALIGNED;
import static java.lang.foreign.ValueLayout.JAVA_SHORT;
import static org.dirbridge.bench.ClientRecords.BLANKS;
import static org.dirbridge.bench.ClientRecords.CODE_WIDTH;
import static org.dirbridge.bench.ClientRecords.CURRENT_ID_SIZE;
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

import java.lang.foreign.Arena;
import java.lang.foreign.FunctionDescriptor;
import java.lang.foreign.Linker;
import java.lang.foreign.MemorySegment;
import java.lang.foreign.SymbolLookup;
import java.lang.invoke.MethodHandle;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.function.Function;

/**
 * The five queries written in Java over the directory client's eight
 * operations through the Foreign Function and Memory API (final since JDK
 * 22), as a Java team would bind a C library today: a downcall handle per
 * operation, the two nexts as critical downcalls (short, no upcalls), a
 * confined arena per query for the status block and the out arguments, and
 * records read where the client keeps them. Answers as the library does:
 * returnCode cleared before each call whose code is read, a record pointer
 * read only after a next that succeeded, strings by the library's rule
 * ({@link CodeText}). Keys are made from standard UTF-8, which differs from
 * the VM's modified UTF-8 only for U+0000 and characters outside the Basic
 * Multilingual Plane.
 *
 * <p>Compiled apart from the bench, by a JDK of release 22 or later; the
 * bench loads it by name.
 */
public final class FfmDirectory implements Peer {

    private static final long BLANK_CODE = MemorySegment.ofArray(BLANKS).get(JAVA_LONG_UNALIGNED, 0);

    private static final MethodHandle OPEN_MAPPING_LIST;
    private static final MethodHandle NEXT_MAPPING;
    private static final MethodHandle CLOSE_MAPPING_LIST;
    private static final MethodHandle OPEN_ENTRY_LIST;
    private static final MethodHandle NEXT_ENTRY;
    private static final MethodHandle CLOSE_ENTRY_LIST;
    private static final MethodHandle GET_CURRENT_ID;
    private static final MethodHandle INITIALIZE_CLIENT;
    private static final MemorySegment SELECTOR;

    static {
        System.loadLibrary("DirectoryClient");
        Linker linker = Linker.nativeLinker();
        SymbolLookup client = SymbolLookup.loaderLookup();
        Linker.Option critical = Linker.Option.critical(false);
        OPEN_MAPPING_LIST = downcall(linker, client, "OpenMappingList",
                FunctionDescriptor.of(JAVA_INT, ADDRESS, ADDRESS, ADDRESS, ADDRESS));
        NEXT_MAPPING = downcall(linker, client, "NextMapping",
                FunctionDescriptor.of(JAVA_INT, JAVA_SHORT, ADDRESS, ADDRESS), critical);
        CLOSE_MAPPING_LIST = downcall(linker, client, "CloseMappingList",
                FunctionDescriptor.of(JAVA_INT, JAVA_SHORT, ADDRESS));
        OPEN_ENTRY_LIST = downcall(linker, client, "OpenEntryList",
                FunctionDescriptor.of(JAVA_INT, ADDRESS, ADDRESS, ADDRESS));
        NEXT_ENTRY = downcall(linker, client, "NextEntry",
                FunctionDescriptor.of(JAVA_INT, JAVA_SHORT, ADDRESS, ADDRESS), critical);
        CLOSE_ENTRY_LIST = downcall(linker, client, "CloseEntryList",
                FunctionDescriptor.of(JAVA_INT, JAVA_SHORT, ADDRESS));
        GET_CURRENT_ID = downcall(linker, client, "GetCurrentId",
                FunctionDescriptor.of(JAVA_INT, ADDRESS, ADDRESS));
        INITIALIZE_CLIENT = downcall(linker, client, "InitializeClient",
                FunctionDescriptor.of(JAVA_INT, ADDRESS, ADDRESS, ADDRESS, ADDRESS));
        SELECTOR = Arena.global().allocateFrom("MAP");
    }

    private static MethodHandle downcall(Linker linker, SymbolLookup client, String name, FunctionDescriptor descriptor,
            Linker.Option... options) {
        MemorySegment address = client.find(name).orElseThrow(() -> new UnsatisfiedLinkError(name));
        return linker.downcallHandle(address, descriptor, options);
    }

    /** The memory one query hands the client, in its own confined arena. */
    private static final class Frame implements AutoCloseable {
        final Arena arena = Arena.ofConfined();
        final MemorySegment status = arena.allocate(STATUS_SIZE);
        final MemorySegment handle = arena.allocate(JAVA_SHORT);
        final MemorySegment count = arena.allocate(JAVA_SHORT);
        final MemorySegment record = arena.allocate(ADDRESS);

        /** Clears returnCode before a call whose code is read: a client may write it only on failure. */
        MemorySegment cleared() {
            status.set(JAVA_INT, RETURN_CODE, 0);
            return status;
        }

        int returnCode() {
            return status.get(JAVA_INT, RETURN_CODE);
        }

        short handle() {
            return handle.get(JAVA_SHORT, 0);
        }

        int count() {
            return Short.toUnsignedInt(count.get(JAVA_SHORT, 0));
        }

        MemorySegment record(int size) {
            return record.get(ADDRESS, 0).reinterpret(size);
        }

        @Override
        public void close() {
            arena.close();
        }
    }

    @Override
    public String findFirstCode(String scope, String secondCode) {
        return findCode(scope, secondCode, SECOND_CODE, FIRST_CODE);
    }

    @Override
    public String findSecondCode(String scope, String firstCode) {
        return findCode(scope, firstCode, FIRST_CODE, SECOND_CODE);
    }

    @Override
    public String[] listFirstCodes(String scope) {
        return listCodes(scope, FIRST_CODE);
    }

    @Override
    public String[] listSecondCodes(String scope) {
        return listCodes(scope, SECOND_CODE);
    }

    private static String findCode(String scope, String code, int keyOffset, int resultOffset) {
        if (scope == null || code == null) {
            return DEFAULT_TEXT;
        }
        long scopeKey = codeKey(scope);
        long codeKey = codeKey(code);
        Object found = walkMappings(record -> record.get(JAVA_LONG_UNALIGNED, keyOffset) == codeKey
                && record.get(JAVA_LONG_UNALIGNED, SCOPE_CODE) == scopeKey ? text(record, resultOffset, CODE_WIDTH)
                : null);
        return found instanceof String ? (String) found : DEFAULT_TEXT;
    }

    private static String[] listCodes(String scope, int codeOffset) {
        if (scope == null) {
            return null;
        }
        long scopeKey = codeKey(scope);
        List<String> codes = new ArrayList<>();
        Object end = walkMappings(record -> {
            if (record.get(JAVA_LONG_UNALIGNED, SCOPE_CODE) == scopeKey) {
                codes.add(code(record, codeOffset));
            }
            return null;
        });
        return end == UNREADABLE || codes.isEmpty() ? null : codes.toArray(new String[0]);
    }

    /** What {@link #walkMappings} answers when the list could not be read. */
    private static final Object UNREADABLE = new Object();

    /**
     * Hands each record to {@code stopAt} until it answers something other
     * than null, and answers that; null after the last record, UNREADABLE
     * when the list could not be read.
     */
    private static Object walkMappings(Function<MemorySegment, Object> stopAt) {
        try (Frame frame = new Frame()) {
            int ignored = (int) OPEN_MAPPING_LIST.invokeExact(SELECTOR, frame.handle, frame.count, frame.cleared());
            if (frame.returnCode() != 0) {
                return UNREADABLE;
            }
            short handle = frame.handle();
            try {
                for (int index = frame.count(); index > 0; index--) {
                    ignored = (int) NEXT_MAPPING.invokeExact(handle, frame.record, frame.cleared());
                    if (frame.returnCode() != 0) {
                        return UNREADABLE;
                    }
                    Object answer = stopAt.apply(frame.record(MAPPING_RECORD_SIZE));
                    if (answer != null) {
                        return answer;
                    }
                }
                return null;
            } finally {
                ignored = (int) CLOSE_MAPPING_LIST.invokeExact(handle, frame.status);
            }
        } catch (Throwable unexpected) {
            throw new IllegalStateException(unexpected);
        }
    }

    @Override
    public String[] resolveEntry(String name, String id) {
        String[] answer = {DEFAULT_TEXT, DEFAULT_TEXT};
        if (name == null || id == null) {
            return answer;
        }
        byte[] nameKey = key(name, NAME_WIDTH);
        long idKey = codeKey(id);
        try (Frame frame = new Frame()) {
            int ignored = (int) OPEN_ENTRY_LIST.invokeExact(frame.handle, frame.count, frame.cleared());
            if (frame.returnCode() == NEEDS_INITIALIZE) {
                ignored = (int) INITIALIZE_CLIENT.invokeExact(MemorySegment.NULL, MemorySegment.NULL,
                        MemorySegment.NULL, frame.status);
                ignored = (int) OPEN_ENTRY_LIST.invokeExact(frame.handle, frame.count, frame.cleared());
            }
            if (frame.returnCode() != 0) {
                return answer;
            }
            short handle = frame.handle();
            try {
                for (int index = frame.count(); index > 0; index--) {
                    ignored = (int) NEXT_ENTRY.invokeExact(handle, frame.record, frame.cleared());
                    if (frame.returnCode() != 0) {
                        return answer;
                    }
                    String[] found = answerOf(frame.record(ENTRY_RECORD_SIZE), nameKey, idKey);
                    if (found != null) {
                        return found;
                    }
                }
            } finally {
                ignored = (int) CLOSE_ENTRY_LIST.invokeExact(handle, frame.status);
            }
            MemorySegment currentId = frame.arena.allocate(CURRENT_ID_SIZE);
            ignored = (int) GET_CURRENT_ID.invokeExact(currentId, frame.cleared());
            boolean current = frame.returnCode() == 0 && currentId.get(JAVA_LONG_UNALIGNED, 0) == idKey;
            if (!current) {
                answer[0] = NO_MATCH_TEXT;
                answer[1] = NO_MATCH_TEXT;
            }
            return answer;
        } catch (Throwable unexpected) {
            throw new IllegalStateException(unexpected);
        }
    }

    /** The answer of an entry that matches: its name text (none for kind 6) and its id; null for any other. */
    private static String[] answerOf(MemorySegment record, byte[] nameKey, long idKey) {
        if (!idIsAmongIdentifiers(record, idKey)) {
            return null;
        }
        boolean kind6 = record.get(JAVA_BYTE, ENTRY_KIND) == 6;
        boolean matches = kind6 ? identifierMatches(record, KIND6_ID, idKey) : entryMatches(record, nameKey, idKey);
        return !matches ? null : new String[] {kind6 ? DEFAULT_TEXT : text(record, ENTRY_NAME, NAME_TEXT_MAX),
            text(record, ENTRY_ID, CODE_WIDTH)};
    }

    /** Every rule needs the id to equal one of the three identifiers. */
    private static boolean idIsAmongIdentifiers(MemorySegment record, long idKey) {
        return record.get(JAVA_LONG_UNALIGNED, ENTRY_ID) == idKey
                || record.get(JAVA_LONG_UNALIGNED, OVERRIDE_ID) == idKey
                || record.get(JAVA_LONG_UNALIGNED, KIND6_ID) == idKey;
    }

    /** The id equals the override field, or that is blank and the id equals entryId. */
    private static boolean identifierMatches(MemorySegment record, int overrideOffset, long idKey) {
        long override = record.get(JAVA_LONG_UNALIGNED, overrideOffset);
        return override == idKey || (override == BLANK_CODE && record.get(JAVA_LONG_UNALIGNED, ENTRY_ID) == idKey);
    }

    private static boolean entryMatches(MemorySegment record, byte[] nameKey, long idKey) {
        if (!identifierMatches(record, OVERRIDE_ID, idKey)) {
            return false;
        }
        byte[] overrideName = normalisedName(record, OVERRIDE_NAME);
        if (Arrays.equals(overrideName, nameKey)) {
            return true;
        }
        return Arrays.equals(overrideName, 0, NAME_WIDTH, BLANKS, 0, NAME_WIDTH)
                && Arrays.equals(normalisedName(record, ENTRY_NAME), nameKey);
    }

    /** A name field as its leading blanks and commas and its first token, then blanks. */
    private static byte[] normalisedName(MemorySegment record, int offset) {
        int end = 0;
        while (end < NAME_WIDTH && isDelimiter(record.get(JAVA_BYTE, offset + end))) {
            end++;
        }
        while (end < NAME_WIDTH && record.get(JAVA_BYTE, offset + end) != 0
                && !isDelimiter(record.get(JAVA_BYTE, offset + end))) {
            end++;
        }
        byte[] name = Arrays.copyOf(BLANKS, NAME_WIDTH);
        MemorySegment.copy(record, JAVA_BYTE, offset, name, 0, end);
        return name;
    }

    /** A code key as the eight bytes of one long, compared with a field read as one. */
    private static long codeKey(String argument) {
        return MemorySegment.ofArray(key(argument, CODE_WIDTH)).get(JAVA_LONG_UNALIGNED, 0);
    }

    /** A code field's string, its eight bytes copied out of the record first. */
    private static String code(MemorySegment record, int offset) {
        byte[] bytes = new byte[CODE_WIDTH];
        MemorySegment.copy(record, JAVA_BYTE, offset, bytes, 0, CODE_WIDTH);
        return CodeText.code(bytes, 0);
    }

    /** A field's string up to its first zero byte, at most {@code width} bytes. */
    private static String text(MemorySegment record, int offset, int width) {
        byte[] bytes = new byte[width];
        MemorySegment.copy(record, JAVA_BYTE, offset, bytes, 0, width);
        return CodeText.text(bytes, 0, width);
    }
}
