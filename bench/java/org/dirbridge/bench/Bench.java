package org.dirbridge.bench;

import static org.dirbridge.bench.GeneratedDirectory.DEFAULT_TEXT;
import static org.dirbridge.bench.GeneratedDirectory.MISSING_CODE;
import static org.dirbridge.bench.GeneratedDirectory.MISSING_ID;
import static org.dirbridge.bench.GeneratedDirectory.MISSING_NAME;
import static org.dirbridge.bench.GeneratedDirectory.NO_MATCH_TEXT;
import static org.dirbridge.bench.GeneratedDirectory.SCOPE;
import static org.dirbridge.bench.Workload.CLIENT;
import static org.dirbridge.bench.Workload.FFM;
import static org.dirbridge.bench.Workload.FLOOR;
import static org.dirbridge.bench.Workload.JNA;
import static org.dirbridge.bench.Workload.JNI_WORK;
import static org.dirbridge.bench.Workload.JNI_WORK_REGION;
import static org.dirbridge.bench.Workload.LIBRARY;
import static org.dirbridge.bench.Workload.PLAIN_JNI;
import static org.dirbridge.bench.Workload.eachCall;

import java.io.IOException;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.Objects;
import java.util.function.BinaryOperator;
import java.util.function.Function;
import java.util.function.Supplier;
import java.util.stream.Collectors;
import org.dirbridge.DirectoryBridge;

/**
 * The benchmark: every query of {@link DirectoryBridge} on generated lists
 * of several sizes, against the native floor, the plain JNI way of making a
 * listing, the client alone and a JNA peer (or, in a VM of release 22 or
 * later, the FFM binding), in the VM it runs in; then calls per second from
 * several threads at once, up to the processors the VM has. Writes the samples to the
 * output folder; {@code --report} makes the table and the plot's data from
 * the folders of one or more VMs.
 *
 * <pre>
 * Bench [--quick] [--no-jna] [--ffm] [--no-threads] [--only TEXT] [--records N] --out DIR
 *                                        measure (DIRECTORY_CLIENT_DATA names the live directory file);
 *                                        --ffm: with the FFM binding, which must be on the class path;
 *                                        --only TEXT: only the queries whose name holds TEXT;
 *                                        --records N: only the lists of N records, one of --sizes
 * Bench [--quick] --sizes                the list sizes measured, on one line
 * Bench [--quick] --fixed-cost [--only TEXT] --out DIR
 *                                        the library over a client of empty lists (dirbridge.library names it,
 *                                        dirbridge.bench.library the bench library over the same client)
 * Bench --report OUT DIR...              the table of the runs in DIR... (the first one plotted)
 * Bench --directory RECORDS FILE         write one plain generated directory file
 * </pre>
 */
public final class Bench {

    private static final int[] THREADS = {1, 2, 4, 8, 16};
    private static final String FFM_PEER = "org.dirbridge.bench.FfmDirectory";

    /** --only TEXT: only the workloads whose query holds TEXT, for a look at a few. */
    private static String onlyQueries = "";

    private final boolean withJna;
    private final Peer ffm;
    private final List<Workload> workloads = new ArrayList<>();
    private final List<Throughput> throughputs = new ArrayList<>();

    private Bench(boolean withJna, Peer ffm) {
        this.withJna = withJna;
        this.ffm = ffm;
    }

    /** 1, 2, 4, ... threads up to the processors this VM may use, and that count itself. */
    static int[] threadCounts(int processors, boolean quick) {
        List<Integer> counts = new ArrayList<>();
        for (int threads : THREADS) {
            if (threads <= processors && (!quick || threads <= 2)) {
                counts.add(threads);
            }
        }
        if (!quick && !counts.contains(processors)) {
            counts.add(processors);
        }
        return counts.stream().mapToInt(Integer::intValue).toArray();
    }

    public static void main(String[] args) throws IOException, InterruptedException {
        List<String> arguments = new ArrayList<>(Arrays.asList(args));
        if (arguments.size() == 3 && arguments.get(0).equals("--directory")) {
            new GeneratedDirectory(Integer.parseInt(arguments.get(1)), false).install(Paths.get(arguments.get(2)));
            return;
        }
        if (arguments.size() >= 3 && arguments.get(0).equals("--report")) {
            List<Path> lanes = new ArrayList<>();
            for (String folder : arguments.subList(2, arguments.size())) {
                lanes.add(Paths.get(folder));
            }
            Report.write(Paths.get(arguments.get(1)), lanes);
            return;
        }
        boolean quick = arguments.remove("--quick");
        if (arguments.size() == 1 && arguments.get(0).equals("--sizes")) {
            System.out.println(Arrays.stream(sizes(quick)).mapToObj(String::valueOf).collect(Collectors.joining(" ")));
            return;
        }
        boolean withJna = !arguments.remove("--no-jna");
        boolean fixedCost = arguments.remove("--fixed-cost");
        boolean withFfm = arguments.remove("--ffm");
        boolean withThreads = !arguments.remove("--no-threads");
        int only = arguments.indexOf("--only");
        if (only >= 0 && only + 1 < arguments.size()) {
            onlyQueries = arguments.get(only + 1);
            arguments.subList(only, only + 2).clear();
        }
        int[] sizes = sizes(quick);
        int records = arguments.indexOf("--records");
        if (records >= 0 && records + 1 < arguments.size()) {
            int size = Integer.parseInt(arguments.get(records + 1));
            if (Arrays.stream(sizes).noneMatch(each -> each == size)) {
                System.err.printf("Bench: --records %d is none of the sizes %s%n", size, Arrays.toString(sizes));
                System.exit(2);
            }
            sizes = new int[] {size};
            arguments.subList(records, records + 2).clear();
        }
        if (!(arguments.size() == 2 && arguments.get(0).equals("--out"))) {
            System.err.println("usage: Bench [--quick] [--no-jna] [--ffm] [--no-threads] [--only TEXT] [--records N]"
                    + " --out DIR | Bench [--quick] --sizes | Bench [--quick] --fixed-cost [--only TEXT] --out DIR"
                    + " | Bench --report OUT DIR... | Bench --directory RECORDS FILE");
            System.exit(2);
        }
        Path out = Paths.get(arguments.get(1));
        if (fixedCost) {
            List<Workload> fixed = fixedCostWorkloads();
            fixed.removeIf(workload -> !workload.query.contains(onlyQueries));
            for (Workload workload : fixed) {
                System.err.printf("measuring the fixed cost of %s%n", workload.query);
                workload.measure(timing(quick));
            }
            Report.writeFixedCost(out, fixed);
            return;
        }
        String live = System.getenv("DIRECTORY_CLIENT_DATA");
        if (live == null || live.isEmpty()) {
            System.err.println("Bench: DIRECTORY_CLIENT_DATA must name the directory file to generate");
            System.exit(2);
        }
        Peer ffm = null;
        if (withFfm) {
            try {
                ffm = (Peer) Class.forName(FFM_PEER).getDeclaredConstructor().newInstance();
            } catch (ReflectiveOperationException | LinkageError missing) {
                System.err.println("Bench: --ffm, but the FFM binding does not load: " + missing);
                System.exit(2);
            }
        }
        Bench bench = new Bench(withJna, ffm);
        try {
            bench.run(quick, sizes, withThreads, Paths.get(live));
        } catch (IllegalStateException wrongAnswer) {
            System.err.println("Bench: " + wrongAnswer.getMessage());
            System.exit(1);
        }
        Report.writeLane(out, bench.workloads, bench.throughputs);
        Report.write(out, List.of(out));
    }

    /** The list sizes measured: no records, a few, and two large lists. */
    private static int[] sizes(boolean quick) {
        return quick ? new int[] {0, 100} : new int[] {0, 100, 10_000, 65_535};
    }

    private static Workload.Timing timing(boolean quick) {
        return quick ? new Workload.Timing(5, 200_000, 5_000_000) : new Workload.Timing(61, 5_000_000, 200_000_000);
    }

    /**
     * The library over a client of empty lists whose operations cost next to
     * nothing, the calls it makes of that client alone (in a native loop, no
     * JNI transition), and the JNI work alone: the library less its client
     * calls, over the JNI work, is what each method costs of its own.
     */
    private static List<Workload> fixedCostWorkloads() {
        List<Workload> list = new ArrayList<>();
        for (boolean first : new boolean[] {true, false}) {
            String query = first ? "findFirstCode" : "findSecondCode";
            BinaryOperator<String> library = first ? DirectoryBridge::findFirstCode : DirectoryBridge::findSecondCode;
            // The timed call names the method itself, as the JNI work's does: no
            // interface call through `library` before the native one.
            Supplier<Object> call = first ? () -> DirectoryBridge.findFirstCode(SCOPE, MISSING_CODE)
                    : () -> DirectoryBridge.findSecondCode(SCOPE, MISSING_CODE);
            list.add(new Workload(query, 0, () -> expect(query, LIBRARY, DEFAULT_TEXT, library.apply(SCOPE, MISSING_CODE)))
                    .with(LIBRARY, eachCall(call))
                    .with(CLIENT, calls -> NativeFloor.walkRepeatedly(false, calls))
                    .with(JNI_WORK, eachCall(() -> NativeFloor.lookupJniWork(SCOPE, MISSING_CODE)))
                    .with(JNI_WORK_REGION, eachCall(() -> NativeFloor.lookupJniWorkByRegion(SCOPE, MISSING_CODE))));
        }
        for (boolean first : new boolean[] {true, false}) {
            String query = first ? "listFirstCodes" : "listSecondCodes";
            Function<String, String[]> library = first ? DirectoryBridge::listFirstCodes : DirectoryBridge::listSecondCodes;
            Supplier<Object> call = first ? () -> DirectoryBridge.listFirstCodes(SCOPE)
                    : () -> DirectoryBridge.listSecondCodes(SCOPE);
            list.add(new Workload(query, 0, () -> expect(query, LIBRARY, null, library.apply(SCOPE)))
                    .with(LIBRARY, eachCall(call))
                    .with(CLIENT, calls -> NativeFloor.walkRepeatedly(false, calls))
                    .with(JNI_WORK, eachCall(() -> NativeFloor.listingJniWork(SCOPE)))
                    .with(JNI_WORK_REGION, eachCall(() -> NativeFloor.listingJniWorkByRegion(SCOPE))));
        }
        String[] noMatch = {NO_MATCH_TEXT, NO_MATCH_TEXT};
        list.add(new Workload("resolveEntry", 0,
                () -> expect("resolveEntry", LIBRARY, noMatch, DirectoryBridge.resolveEntry(MISSING_NAME, MISSING_ID)))
                .with(LIBRARY, eachCall(() -> DirectoryBridge.resolveEntry(MISSING_NAME, MISSING_ID)))
                .with(CLIENT, calls -> NativeFloor.walkRepeatedly(true, calls))
                .with(JNI_WORK, eachCall(() -> NativeFloor.resolveJniWork(MISSING_NAME, MISSING_ID)))
                .with(JNI_WORK_REGION, eachCall(() -> NativeFloor.resolveJniWorkByRegion(MISSING_NAME, MISSING_ID))));
        return list;
    }

    private void run(boolean quick, int[] sizes, boolean withThreads, Path live) throws IOException, InterruptedException {
        Workload.Timing timing = timing(quick);
        int[] threadCounts = threadCounts(Runtime.getRuntime().availableProcessors(), quick);
        int throughputRounds = quick ? 1 : 7;
        long throughputNanos = quick ? 20_000_000 : 200_000_000;
        for (int records : sizes) {
            GeneratedDirectory plain = new GeneratedDirectory(records, false);
            plain.install(live);
            measure(plainWorkloads(plain), timing);
            List<Throughput> concurrent = new ArrayList<>();
            if (withThreads && (records == 100 || records == 10_000)) {
                concurrent.add(new Throughput("findFirstCode miss", records, threadCounts,
                        () -> DirectoryBridge.findFirstCode(SCOPE, MISSING_CODE)));
            }
            if (withThreads && (records == 10_000 || (quick && records == 100))) {
                concurrent.add(new Throughput("client alone: mapping list walk", records, threadCounts,
                        NativeFloor::walkMappingList));
                String[] arguments = plain.entryArguments(records / 2);
                concurrent.add(new Throughput("resolveEntry hit middle", records, threadCounts,
                        () -> DirectoryBridge.resolveEntry(arguments[0], arguments[1])));
                concurrent.add(new Throughput("listFirstCodes, every record", records, threadCounts,
                        () -> DirectoryBridge.listFirstCodes(SCOPE)));
            }
            for (Throughput throughput : concurrent) {
                System.err.printf("measuring %s on %d records from %s threads%n", throughput.query, records,
                        Arrays.toString(threadCounts));
                throughput.measure(throughputRounds, throughputNanos);
                throughputs.add(throughput);
            }
            if (records > 0) {
                GeneratedDirectory mixed = new GeneratedDirectory(records, true);
                mixed.install(live);
                measure(mixedWorkloads(mixed), timing);
            }
        }
    }

    private void measure(List<Workload> some, Workload.Timing timing) {
        for (Workload workload : some) {
            if (!workload.query.contains(onlyQueries)) {
                continue;
            }
            System.err.printf("measuring %s on %d records%n", workload.query, workload.records);
            workload.measure(timing);
            workloads.add(workload);
        }
    }

    /** The workloads of the plain directory, in the order of the table. */
    private List<Workload> plainWorkloads(GeneratedDirectory directory) {
        List<Workload> list = new ArrayList<>();
        int records = directory.records;
        int[] hits = records == 0 ? new int[0] : new int[] {0, records / 2, records - 1};
        String[] places = {"first", "middle", "last"};
        list.add(lookup(directory, true, "findFirstCode miss", MISSING_CODE, DEFAULT_TEXT));
        for (int hit = 0; hit < hits.length; hit++) {
            int index = hits[hit];
            list.add(lookup(directory, true, "findFirstCode hit " + places[hit], directory.secondCode(index),
                    directory.firstCode(index)));
        }
        list.add(lookup(directory, false, "findSecondCode miss", MISSING_CODE, DEFAULT_TEXT));
        if (records > 0) {
            list.add(lookup(directory, false, "findSecondCode hit last", directory.firstCode(records - 1),
                    directory.secondCode(records - 1)));
        }
        list.add(listing(directory, true, SCOPE, "listFirstCodes, every record"));
        list.add(listing(directory, false, SCOPE, "listSecondCodes, every record"));
        list.add(resolve(directory, "resolveEntry miss", new String[] {MISSING_NAME, MISSING_ID},
                new String[] {NO_MATCH_TEXT, NO_MATCH_TEXT}));
        for (int hit = 0; hit < hits.length; hit++) {
            list.add(resolve(directory, "resolveEntry hit " + places[hit], directory.entryArguments(hits[hit]),
                    directory.entryAnswer(hits[hit])));
        }
        list.add(walk("client alone: mapping list walk", records, NativeFloor::walkMappingList));
        list.add(walk("client alone: entry list walk", records, () -> NativeFloor.walkEntryList(false)));
        return list;
    }

    /** Scopes of 1, 10 and 50 % and text outside ASCII. */
    private List<Workload> mixedWorkloads(GeneratedDirectory directory) {
        List<Workload> list = new ArrayList<>();
        for (int selectivity : GeneratedDirectory.SELECTIVITIES) {
            list.add(listing(directory, true, GeneratedDirectory.scopeOf(selectivity),
                    "listFirstCodes, " + selectivity + " % in scope, non-ASCII"));
        }
        String half = GeneratedDirectory.scopeOf(50);
        int middle = directory.firstIn(half, directory.records / 2);
        list.add(lookup(directory, true, half, "findFirstCode hit middle, 50 % scope, non-ASCII",
                directory.secondCode(middle), directory.firstCode(middle)));
        int entry = directory.records / 2;
        while (directory.entryAnswer(entry)[0].equals(DEFAULT_TEXT) || directory.entryArguments(entry)[0].startsWith("ALIAS")) {
            entry++;  // a plain entry, found by its non-ASCII name
        }
        list.add(resolve(directory, "resolveEntry hit middle, non-ASCII name", directory.entryArguments(entry),
                directory.entryAnswer(entry)));
        return list;
    }

    private Workload lookup(GeneratedDirectory directory, boolean first, String query, String code, String answer) {
        return lookup(directory, first, SCOPE, query, code, answer);
    }

    private Workload lookup(GeneratedDirectory directory, boolean first, String scope, String query, String code,
            String answer) {
        BinaryOperator<String> library = first ? DirectoryBridge::findFirstCode : DirectoryBridge::findSecondCode;
        BinaryOperator<String> floor = first ? NativeFloor::findFirstCode : NativeFloor::findSecondCode;
        BinaryOperator<String> jna = !withJna ? null : first ? JnaDirectory::findFirstCode : JnaDirectory::findSecondCode;
        BinaryOperator<String> peer = ffm == null ? null : first ? ffm::findFirstCode : ffm::findSecondCode;
        Workload workload = new Workload(query, directory.records, () -> {
            expect(query, LIBRARY, answer, library.apply(scope, code));
            expect(query, FLOOR, answer, floor.apply(scope, code));
            if (jna != null) {
                expect(query, JNA, answer, jna.apply(scope, code));
            }
            if (peer != null) {
                expect(query, FFM, answer, peer.apply(scope, code));
            }
        });
        workload.with(LIBRARY, eachCall(() -> library.apply(scope, code)))
                .with(FLOOR, eachCall(() -> floor.apply(scope, code)));
        if (jna != null) {
            workload.with(JNA, eachCall(() -> jna.apply(scope, code)));
        }
        if (peer != null) {
            workload.with(FFM, eachCall(() -> peer.apply(scope, code)));
        }
        return workload;
    }

    private Workload listing(GeneratedDirectory directory, boolean first, String scope, String query) {
        Function<String, String[]> library = first ? DirectoryBridge::listFirstCodes : DirectoryBridge::listSecondCodes;
        Function<String, String[]> floor = first ? NativeFloor::listFirstCodes : NativeFloor::listSecondCodes;
        Function<String, String[]> plainJni = first ? NativeFloor::plainListFirstCodes : NativeFloor::plainListSecondCodes;
        Function<String, String[]> jna = !withJna ? null : first ? JnaDirectory::listFirstCodes : JnaDirectory::listSecondCodes;
        Function<String, String[]> peer = ffm == null ? null : first ? ffm::listFirstCodes : ffm::listSecondCodes;
        List<String> codes = new ArrayList<>();
        for (int index = 0; index < directory.records; index++) {
            if (directory.scope(index).equals(scope)) {
                codes.add(first ? directory.firstCode(index) : directory.secondCode(index));
            }
        }
        String[] answer = codes.isEmpty() ? null : codes.toArray(new String[0]);
        Workload workload = new Workload(query, directory.records, () -> {
            expect(query, LIBRARY, answer, library.apply(scope));
            expect(query, FLOOR, answer, floor.apply(scope));
            expect(query, PLAIN_JNI, answer, plainJni.apply(scope));
            if (jna != null) {
                expect(query, JNA, answer, jna.apply(scope));
            }
            if (peer != null) {
                expect(query, FFM, answer, peer.apply(scope));
            }
        });
        workload.with(LIBRARY, eachCall(() -> library.apply(scope)))
                .with(FLOOR, eachCall(() -> floor.apply(scope)))
                .with(PLAIN_JNI, eachCall(() -> plainJni.apply(scope)));
        if (jna != null) {
            workload.with(JNA, eachCall(() -> jna.apply(scope)));
        }
        if (peer != null) {
            workload.with(FFM, eachCall(() -> peer.apply(scope)));
        }
        return workload;
    }

    private Workload resolve(GeneratedDirectory directory, String query, String[] arguments, String[] answer) {
        String name = arguments[0];
        String id = arguments[1];
        Workload workload = new Workload(query, directory.records, () -> {
            expect(query, LIBRARY, answer, DirectoryBridge.resolveEntry(name, id));
            expect(query, FLOOR, answer, NativeFloor.resolveEntry(name, id));
            if (withJna) {
                expect(query, JNA, answer, JnaDirectory.resolveEntry(name, id));
            }
            if (ffm != null) {
                expect(query, FFM, answer, ffm.resolveEntry(name, id));
            }
        });
        workload.with(LIBRARY, eachCall(() -> DirectoryBridge.resolveEntry(name, id)))
                .with(FLOOR, eachCall(() -> NativeFloor.resolveEntry(name, id)));
        if (withJna) {
            workload.with(JNA, eachCall(() -> JnaDirectory.resolveEntry(name, id)));
        }
        if (ffm != null) {
            workload.with(FFM, eachCall(() -> ffm.resolveEntry(name, id)));
        }
        return workload;
    }

    private static Workload walk(String query, int records, Supplier<Object> walk) {
        Workload workload = new Workload(query, records, () -> expect(query, CLIENT, records, walk.get()));
        return workload.with(CLIENT, eachCall(walk));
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
