package org.dirbridge.bench;

import static org.dirbridge.bench.GeneratedDirectory.CODE_WIDTH;
import static org.dirbridge.bench.GeneratedDirectory.DEFAULT_TEXT;
import static org.dirbridge.bench.GeneratedDirectory.MISSING_CODE;
import static org.dirbridge.bench.GeneratedDirectory.MISSING_ID;
import static org.dirbridge.bench.GeneratedDirectory.MISSING_NAME;
import static org.dirbridge.bench.GeneratedDirectory.NAME_WIDTH;
import static org.dirbridge.bench.GeneratedDirectory.NO_MATCH_TEXT;
import static org.dirbridge.bench.GeneratedDirectory.SCOPE;
import static org.dirbridge.bench.Workload.JAVA_FLOOR;
import static org.dirbridge.bench.Workload.JNA;
import static org.dirbridge.bench.Workload.LIBRARY;
import static org.dirbridge.bench.Workload.SCAN_FLOOR;
import static org.dirbridge.bench.Workload.eachCall;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.Objects;
import java.util.function.BinaryOperator;
import java.util.function.Function;
import org.dirbridge.DirectoryBridge;

/**
 * The benchmark: every query of {@link DirectoryBridge} on generated lists
 * of several sizes, against the native floor and a JNA peer, in one VM.
 * Prints the table; writes it and the plot's data to the output folder.
 *
 * <pre>
 * Bench [--quick] --out DIR      measure (DIRECTORY_CLIENT_DATA names the live directory file)
 * Bench --directory RECORDS FILE write one generated directory file
 * </pre>
 */
public final class Bench {

    private static final int FIRST_CODE_OFFSET = 0;
    private static final int SECOND_CODE_OFFSET = 8;

    private Bench() {
    }

    public static void main(String[] args) throws IOException {
        if (args.length == 3 && args[0].equals("--directory")) {
            GeneratedDirectory.install(Integer.parseInt(args[1]), Paths.get(args[2]));
            return;
        }
        boolean quick = args.length == 3 && args[0].equals("--quick") && args[1].equals("--out");
        if (!quick && !(args.length == 2 && args[0].equals("--out"))) {
            System.err.println("usage: Bench [--quick] --out DIR | Bench --directory RECORDS FILE");
            System.exit(2);
        }
        Path out = Paths.get(args[args.length - 1]);
        String live = System.getenv("DIRECTORY_CLIENT_DATA");
        if (live == null || live.isEmpty()) {
            System.err.println("Bench: DIRECTORY_CLIENT_DATA must name the directory file to generate");
            System.exit(2);
        }
        int[] sizes = quick ? new int[] {0, 100} : new int[] {0, 100, 10_000, 65_535};
        Workload.Timing timing = quick
                ? new Workload.Timing(5, 200_000, 5_000_000)
                : new Workload.Timing(61, 4_000_000, 150_000_000);

        List<Workload> measured = new ArrayList<>();
        try {
            for (int records : sizes) {
                GeneratedDirectory.install(records, Paths.get(live));
                for (Workload workload : workloads(records)) {
                    System.err.printf("measuring %s on %d records%n", workload.query, workload.records);
                    workload.measure(timing);
                    measured.add(workload);
                }
            }
        } catch (IllegalStateException wrongAnswer) {
            System.err.println("Bench: " + wrongAnswer.getMessage());
            System.exit(1);
        }

        Report report = new Report(measured, timing);
        String table = report.markdown();
        System.out.print(table);
        Files.createDirectories(out);
        Files.write(out.resolve("table.md"), table.getBytes(StandardCharsets.UTF_8));
        report.writePlotData(out);
    }

    /** The workloads of one list size, in the order of the table. */
    static List<Workload> workloads(int records) {
        List<Workload> workloads = new ArrayList<>();
        int last = records - 1;
        for (boolean first : new boolean[] {true, false}) {
            String method = first ? "findFirstCode" : "findSecondCode";
            workloads.add(lookup(method + " miss", records, first, MISSING_CODE, DEFAULT_TEXT, NativeFloor.NOT_FOUND));
            if (records > 0) {
                String code = first ? GeneratedDirectory.secondCode(last) : GeneratedDirectory.firstCode(last);
                String answer = first ? GeneratedDirectory.firstCode(last) : GeneratedDirectory.secondCode(last);
                workloads.add(lookup(method + " hit", records, first, code, answer, last));
            }
        }
        workloads.add(listing("listFirstCodes", records, true));
        workloads.add(listing("listSecondCodes", records, false));
        workloads.add(resolve("resolveEntry miss", records, new String[] {MISSING_NAME, MISSING_ID},
                new String[] {NO_MATCH_TEXT, NO_MATCH_TEXT}, NativeFloor.NOT_FOUND));
        if (records > 0) {
            workloads.add(resolve("resolveEntry hit", records, GeneratedDirectory.entryArguments(last),
                    GeneratedDirectory.entryAnswer(last), last));
        }
        return workloads;
    }

    private static Workload lookup(String query, int records, boolean first, String code, String answer,
            int foundAt) {
        BinaryOperator<String> library = first ? DirectoryBridge::findFirstCode : DirectoryBridge::findSecondCode;
        BinaryOperator<String> jna = first ? JnaDirectory::findFirstCode : JnaDirectory::findSecondCode;
        byte[] scopeKey = key(SCOPE, CODE_WIDTH);
        byte[] codeKey = key(code, CODE_WIDTH);
        int keyOffset = first ? SECOND_CODE_OFFSET : FIRST_CODE_OFFSET;
        Workload workload = new Workload(query, records, () -> {
            expect(query, LIBRARY, answer, library.apply(SCOPE, code));
            expect(query, JNA, answer, jna.apply(SCOPE, code));
            expect(query, SCAN_FLOOR, foundAt, NativeFloor.findCode(scopeKey, codeKey, keyOffset, 1));
        });
        workload.with(LIBRARY, eachCall(() -> library.apply(SCOPE, code)))
                .with(SCAN_FLOOR, calls -> NativeFloor.findCode(scopeKey, codeKey, keyOffset, calls))
                .with(JNA, eachCall(() -> jna.apply(SCOPE, code)));
        if (records == 0) {
            workload.with(JAVA_FLOOR, eachCall(() -> NativeFloor.lookupJniWork(SCOPE, code)));
        }
        return workload;
    }

    private static Workload listing(String query, int records, boolean first) {
        Function<String, String[]> library = first ? DirectoryBridge::listFirstCodes : DirectoryBridge::listSecondCodes;
        Function<String, String[]> jna = first ? JnaDirectory::listFirstCodes : JnaDirectory::listSecondCodes;
        byte[] scopeKey = key(SCOPE, CODE_WIDTH);
        int codeOffset = first ? FIRST_CODE_OFFSET : SECOND_CODE_OFFSET;
        String[] answer = records == 0 ? null : new String[records];
        for (int index = 0; index < records; index++) {
            answer[index] = first ? GeneratedDirectory.firstCode(index) : GeneratedDirectory.secondCode(index);
        }
        Workload workload = new Workload(query, records, () -> {
            expect(query, LIBRARY, answer, library.apply(SCOPE));
            expect(query, JNA, answer, jna.apply(SCOPE));
            expect(query, SCAN_FLOOR, records, NativeFloor.collectCodes(scopeKey, codeOffset, 1));
            if (records > 0) {
                expect(query, "string table", records, NativeFloor.prepareStringTable(scopeKey, codeOffset));
                expect(query, JAVA_FLOOR, answer, NativeFloor.stringsFromTable());
            }
        });
        workload.with(LIBRARY, eachCall(() -> library.apply(SCOPE)))
                .with(SCAN_FLOOR, calls -> NativeFloor.collectCodes(scopeKey, codeOffset, calls))
                .with(JNA, eachCall(() -> jna.apply(SCOPE)))
                .with(JAVA_FLOOR, records == 0 ? eachCall(() -> NativeFloor.listingJniWork(SCOPE))
                        : eachCall(NativeFloor::stringsFromTable));
        return workload;
    }

    private static Workload resolve(String query, int records, String[] arguments, String[] answer, int foundAt) {
        String name = arguments[0];
        String id = arguments[1];
        byte[] nameKey = key(name, NAME_WIDTH);
        byte[] idKey = key(id, CODE_WIDTH);
        Workload workload = new Workload(query, records, () -> {
            expect(query, LIBRARY, answer, DirectoryBridge.resolveEntry(name, id));
            expect(query, JNA, answer, JnaDirectory.resolveEntry(name, id));
            expect(query, SCAN_FLOOR, foundAt, NativeFloor.resolveEntry(nameKey, idKey, 1));
        });
        workload.with(LIBRARY, eachCall(() -> DirectoryBridge.resolveEntry(name, id)))
                .with(SCAN_FLOOR, calls -> NativeFloor.resolveEntry(nameKey, idKey, calls))
                .with(JNA, eachCall(() -> JnaDirectory.resolveEntry(name, id)));
        if (records == 0) {
            workload.with(JAVA_FLOOR, eachCall(() -> NativeFloor.resolveJniWork(name, id)));
        }
        return workload;
    }

    /** An argument as the library keys it: its bytes (ASCII here) cut at the width and blank-filled. */
    private static byte[] key(String argument, int width) {
        return GeneratedDirectory.blankFilled(argument, width).substring(0, width).getBytes(StandardCharsets.US_ASCII);
    }

    private static void expect(String query, String implementation, Object expected, Object actual) {
        if (!Objects.deepEquals(expected, actual)) {
            throw new IllegalStateException(String.format("%s: %s answered %s, not %s", query, implementation,
                    show(actual), show(expected)));
        }
    }

    private static String show(Object answer) {
        if (answer instanceof String[]) {
            String[] array = (String[]) answer;
            return array.length > 4 ? "String[" + array.length + "] " + Arrays.toString(Arrays.copyOf(array, 4))
                    : Arrays.toString(array);
        }
        return answer instanceof String ? '"' + (String) answer + '"' : String.valueOf(answer);
    }
}
