package org.dirbridge.bench;

import static org.dirbridge.bench.Workload.CLIENT;
import static org.dirbridge.bench.Workload.FFM;
import static org.dirbridge.bench.Workload.FLOOR;
import static org.dirbridge.bench.Workload.JNA;
import static org.dirbridge.bench.Workload.JNI_WORK;
import static org.dirbridge.bench.Workload.JNI_WORK_REGION;
import static org.dirbridge.bench.Workload.LIBRARY;
import static org.dirbridge.bench.Workload.PLAIN_JNI;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.time.LocalDate;
import java.time.ZoneOffset;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Locale;
import java.util.Map;
import java.util.function.Predicate;

/**
 * The samples of a run in one kind of VM (a lane), written to its folder, and the
 * report of one or more lanes: the tables, the targets they are held to and
 * the plot's data. Every ratio is the median of the ratios of each round,
 * with the 10th to 90th percentile of those ratios beside it.
 */
final class Report {

    private static final int LARGEST = 65_535;
    private static final int AGAINST_JNA = 10_000;
    /** resolveEntry's list of 10 000 entries (5 MB) stays in the caches; one of 65 535 (33.5 MB) does not. */
    private static final int CACHE_RESIDENT = 10_000;
    private static final String[] PLOTTED = {"findFirstCode miss", "findFirstCode hit middle",
        "listFirstCodes, every record", "listFirstCodes, 10 % in scope, non-ASCII", "resolveEntry miss",
        "resolveEntry hit middle"};

    /** What one lane measured. */
    static final class Lane {
        final Map<String, String> facts = new LinkedHashMap<>();
        /** "query\trecords" to implementation to nanoseconds per call, one per round. */
        final Map<String, Map<String, double[]>> samples = new LinkedHashMap<>();
        final Map<String, long[]> collections = new LinkedHashMap<>();
        /** The same for the library over a client of empty lists, against the JNI work alone. */
        final Map<String, Map<String, double[]>> fixedCost = new LinkedHashMap<>();
        /** "query\trecords" to thread count to calls per second, one per round. */
        final Map<String, Map<Integer, double[]>> throughput = new LinkedHashMap<>();

        /** "64-bit", "32-bit", or "64-bit JDK 25" for a lane in a VM of another release than the first's. */
        String name() {
            String lane = facts.get("lane");
            return lane != null ? lane : facts.get("bits") + "-bit";
        }

        boolean has(String implementation) {
            return samples.values().stream().anyMatch(series -> series.containsKey(implementation));
        }

        double[] series(String key, String implementation) {
            Map<String, double[]> of = samples.get(key);
            return of == null ? null : of.get(implementation);
        }
    }

    private Report() {
    }

    static String key(String query, int records) {
        return query + "\t" + records;
    }

    // ---- one lane's files

    private static String samplesText(List<Workload> workloads) {
        StringBuilder samples = new StringBuilder();
        for (Workload workload : workloads) {
            for (Map.Entry<String, double[]> series : workload.samples.entrySet()) {
                samples.append(key(workload.query, workload.records)).append('\t').append(series.getKey())
                        .append('\t').append(workload.collections).append('\t').append(workload.collectionMillis)
                        .append('\t').append(joined(series.getValue())).append('\n');
            }
        }
        return samples.toString();
    }

    static void writeFixedCost(Path folder, List<Workload> workloads) throws IOException {
        Files.createDirectories(folder);
        Files.write(folder.resolve("fixed.tsv"), samplesText(workloads).getBytes(StandardCharsets.UTF_8));
    }

    static void writeLane(Path folder, List<Workload> workloads, List<Throughput> throughputs) throws IOException {
        Files.createDirectories(folder);
        String samples = samplesText(workloads);
        StringBuilder threads = new StringBuilder();
        for (Throughput throughput : throughputs) {
            for (Map.Entry<Integer, double[]> count : throughput.callsPerSecond.entrySet()) {
                threads.append(key(throughput.query, throughput.records)).append('\t').append(count.getKey())
                        .append('\t').append(joined(count.getValue())).append('\n');
            }
        }
        StringBuilder facts = new StringBuilder();
        String lane = System.getProperty("dirbridge.bench.lane");
        if (lane != null && !lane.isEmpty()) {
            facts.append("lane=").append(lane).append('\n');
        }
        facts.append("bits=").append(System.getProperty("sun.arch.data.model")).append('\n')
                .append("vm=").append(System.getProperty("java.vm.name")).append(' ')
                .append(System.getProperty("java.vm.version")).append('\n')
                .append("gc=").append(collectorNames()).append('\n')
                .append("cpu=").append(cpuModel()).append('\n')
                .append("processors=").append(Runtime.getRuntime().availableProcessors()).append('\n')
                .append("date=").append(LocalDate.now(ZoneOffset.UTC)).append('\n');
        Files.write(folder.resolve("samples.tsv"), samples.getBytes(StandardCharsets.UTF_8));
        Files.write(folder.resolve("threads.tsv"), threads.toString().getBytes(StandardCharsets.UTF_8));
        Files.write(folder.resolve("lane.txt"), facts.toString().getBytes(StandardCharsets.UTF_8));
    }

    private static String joined(double[] values) {
        StringBuilder text = new StringBuilder();
        for (double value : values) {
            text.append(text.length() == 0 ? "" : ",").append(String.format(Locale.ROOT, "%.1f", value));
        }
        return text.toString();
    }

    private static double[] parsed(String text) {
        return Arrays.stream(text.split(",")).mapToDouble(Double::parseDouble).toArray();
    }

    private static String collectorNames() {
        List<String> names = new ArrayList<>();
        java.lang.management.ManagementFactory.getGarbageCollectorMXBeans().forEach(each -> names.add(each.getName()));
        return String.join(", ", names);
    }

    private static String cpuModel() {
        try {
            for (String line : Files.readAllLines(Paths.get("/proc/cpuinfo"), StandardCharsets.UTF_8)) {
                if (line.startsWith("model name")) {
                    return line.substring(line.indexOf(':') + 1).trim();
                }
            }
        } catch (IOException unreadable) {
            // unknown
        }
        return "unknown CPU";
    }

    static Lane readLane(Path folder) throws IOException {
        Lane lane = new Lane();
        for (String line : Files.readAllLines(folder.resolve("lane.txt"), StandardCharsets.UTF_8)) {
            int equals = line.indexOf('=');
            if (equals > 0) {
                lane.facts.put(line.substring(0, equals), line.substring(equals + 1));
            }
        }
        for (String line : Files.readAllLines(folder.resolve("samples.tsv"), StandardCharsets.UTF_8)) {
            String[] cells = line.split("\t");
            String key = key(cells[0], Integer.parseInt(cells[1]));
            lane.samples.computeIfAbsent(key, k -> new LinkedHashMap<>()).put(cells[2], parsed(cells[5]));
            lane.collections.put(key, new long[] {Long.parseLong(cells[3]), Long.parseLong(cells[4])});
        }
        Path fixed = folder.resolve("fixed.tsv");
        for (String line : Files.exists(fixed) ? Files.readAllLines(fixed, StandardCharsets.UTF_8) : List.<String>of()) {
            String[] cells = line.split("\t");
            lane.fixedCost.computeIfAbsent(cells[0], k -> new LinkedHashMap<>()).put(cells[2], parsed(cells[5]));
        }
        for (String line : Files.readAllLines(folder.resolve("threads.tsv"), StandardCharsets.UTF_8)) {
            String[] cells = line.split("\t");
            lane.throughput.computeIfAbsent(key(cells[0], Integer.parseInt(cells[1])), k -> new LinkedHashMap<>())
                    .put(Integer.parseInt(cells[2]), parsed(cells[3]));
        }
        return lane;
    }

    // ---- the report

    /** Writes table.md and the plot's data (of the first lane) to {@code out}, and prints the table. */
    static void write(Path out, List<Path> folders) throws IOException {
        List<Lane> lanes = new ArrayList<>();
        for (Path folder : folders) {
            lanes.add(readLane(folder));
        }
        String table = markdown(lanes);
        System.out.print(table);
        Files.createDirectories(out);
        Files.write(out.resolve("table.md"), table.getBytes(StandardCharsets.UTF_8));
        writePlotData(out, lanes);
    }

    /** Per round: numerator over denominator; null when either was not measured. */
    static double[] ratios(double[] numerator, double[] denominator) {
        if (numerator == null || denominator == null) {
            return null;
        }
        double[] ratios = new double[numerator.length];
        for (int round = 0; round < ratios.length; round++) {
            ratios[round] = numerator[round] / denominator[round];
        }
        return ratios;
    }

    /**
     * Per round: the library over a client of empty lists less the calls it
     * makes of that client (everything but the client), over the JNI work alone.
     */
    static double[] fixedCostRatios(Lane lane, String query) {
        Map<String, double[]> of = lane.fixedCost.get(query);
        double[] library = of == null ? null : of.get(LIBRARY);
        double[] client = of == null ? null : of.get(CLIENT);
        if (library == null || client == null) {
            return null;
        }
        double[] own = new double[library.length];
        for (int round = 0; round < own.length; round++) {
            own[round] = library[round] - client[round];
        }
        return ratios(own, of.get(JNI_WORK));
    }

    private static String markdown(List<Lane> lanes) {
        Lane first = lanes.get(0);
        StringBuilder text = new StringBuilder();
        text.append(String.format(Locale.ROOT, "Measured %s on %s, %s processors (%s).", first.facts.get("date"),
                first.facts.get("cpu"), first.facts.get("processors"),
                "other work on the machine at the same time was not excluded"));
        for (Lane lane : lanes) {
            text.append(' ').append(lane.name()).append(": ").append(lane.facts.get("vm")).append(", ")
                    .append(lane.facts.get("gc")).append('.');
        }
        text.append("\n\n");
        List<Lane> jniLanes = withoutFfm(lanes);
        List<Lane> ffmLanes = withFfm(lanes);
        if (!jniLanes.isEmpty()) {
            mainTable(text, jniLanes);
        }
        text.append("\nEach time: the median per call (p10–p90 of the samples). Each ratio: the median of the"
                + " ratios of each round (p10–p90 of those ratios). floor: the same query as a plain native method"
                + " (see bench/). client: the client alone walking the list (open, every next, close, nothing"
                + " compared).\n\n");
        for (Lane lane : ffmLanes) {
            ffmTable(text, lane);
        }
        if (!jniLanes.isEmpty()) {
            listingTable(text, jniLanes);
        }
        List<Lane> withFixedCost = lanesWhere(lanes, lane -> !lane.fixedCost.isEmpty());
        if (!withFixedCost.isEmpty()) {
            fixedCostTable(text, withFixedCost);
        }
        List<Lane> withThreads = lanesWhere(lanes, lane -> !lane.throughput.isEmpty());
        if (!withThreads.isEmpty()) {
            throughputTable(text, withThreads);
        }
        collections(text, lanes);
        targets(text, lanes);
        return text.toString();
    }

    /** The library beside the FFM binding and the floor, each size's all in one VM. */
    private static void ffmTable(StringBuilder text, Lane lane) {
        String name = lane.name();
        text.append("The library against the FFM binding (bench/ffm/), in the same VM (").append(name)
                .append(": ").append(lane.facts.get("vm")).append("):\n\n");
        List<String[]> rows = new ArrayList<>();
        rows.add(new String[] {"query", "records", name + " library", name + " FFM", name + " floor",
            name + " library/FFM", name + " library/floor"});
        for (String key : lane.samples.keySet()) {
            double[] library = lane.series(key, LIBRARY);
            double[] ffm = lane.series(key, FFM);
            if (library == null || ffm == null) {
                continue;
            }
            String[] parts = key.split("\t");
            rows.add(new String[] {parts[0], parts[1], time(library), time(ffm), time(lane.series(key, FLOOR)),
                ratio(ratios(library, ffm)), ratio(ratios(library, lane.series(key, FLOOR)))});
        }
        appendTable(text, rows);
        text.append('\n');
    }

    private static void mainTable(StringBuilder text, List<Lane> lanes) {
        List<String[]> rows = new ArrayList<>();
        List<String> header = new ArrayList<>(List.of("query", "records"));
        for (Lane lane : lanes) {
            String name = lane.name();
            header.addAll(List.of(name + " library", name + " floor", name + " client", name + " library/floor"));
            if (hasJna(lane)) {
                header.add(name + " JNA/library");
            }
        }
        rows.add(header.toArray(new String[0]));
        for (String key : lanes.get(0).samples.keySet()) {
            String[] parts = key.split("\t");
            List<String> row = new ArrayList<>(List.of(parts[0], parts[1]));
            for (Lane lane : lanes) {
                double[] library = lane.series(key, LIBRARY);
                row.add(time(library));
                row.add(time(lane.series(key, FLOOR)));
                row.add(time(lane.series(key, CLIENT)));
                row.add(ratio(ratios(library, lane.series(key, FLOOR))));
                if (hasJna(lane)) {
                    row.add(ratio(ratios(lane.series(key, JNA), library)));
                }
            }
            rows.add(row.toArray(new String[0]));
        }
        appendTable(text, rows);
    }

    private static boolean hasJna(Lane lane) {
        return lane.has(JNA);
    }

    private static void listingTable(StringBuilder text, List<Lane> lanes) {
        text.append("Listings against the plain JNI way (NewStringUTF, SetObjectArrayElement and DeleteLocalRef"
                + " for each code, over the floor's scan); the floor's listing is the lean one (the codes' raw"
                + " bytes in one byte[], the strings made in Java):\n\n");
        List<String[]> rows = new ArrayList<>();
        List<String> header = new ArrayList<>(List.of("listing", "records"));
        for (Lane lane : lanes) {
            header.addAll(List.of(lane.name() + " plain JNI", lane.name() + " library/plain JNI",
                    lane.name() + " floor/plain JNI"));
        }
        rows.add(header.toArray(new String[0]));
        for (String key : lanes.get(0).samples.keySet()) {
            if (lanes.get(0).series(key, PLAIN_JNI) == null || key.endsWith("\t0")) {
                continue;
            }
            String[] parts = key.split("\t");
            List<String> row = new ArrayList<>(List.of(parts[0], parts[1]));
            for (Lane lane : lanes) {
                double[] plain = lane.series(key, PLAIN_JNI);
                row.add(time(plain));
                row.add(ratio(ratios(lane.series(key, LIBRARY), plain)));
                row.add(ratio(ratios(lane.series(key, FLOOR), plain)));
            }
            rows.add(row.toArray(new String[0]));
        }
        appendTable(text, rows);
        text.append('\n');
    }

    private static void fixedCostTable(StringBuilder text, List<Lane> lanes) {
        text.append("The library's own fixed cost per call: the library over a client of empty lists whose"
                + " operations cost next to nothing (bench/native/empty_client.cpp), less the calls it makes of"
                + " that client (client: the same open and close, and GetCurrentId, in a native loop), against"
                + " the JNI work alone (the transition, the argument reads and the result strings, in a native"
                + " method that calls no client; each argument read as the library reads it, GetStringUTFChars"
                + " and its release; JNI work/region, for information: that over the same work with the"
                + " arguments' first units read with GetStringUTFRegion into the call's own buffer):\n\n");
        List<String[]> rows = new ArrayList<>();
        List<String> header = new ArrayList<>(List.of("query"));
        for (Lane lane : lanes) {
            header.addAll(List.of(lane.name() + " library", lane.name() + " client", lane.name() + " JNI work",
                    lane.name() + " (library − client)/JNI work", lane.name() + " JNI work/region"));
        }
        rows.add(header.toArray(new String[0]));
        for (String query : lanes.get(0).fixedCost.keySet()) {
            List<String> row = new ArrayList<>(List.of(query));
            for (Lane lane : lanes) {
                Map<String, double[]> of = lane.fixedCost.get(query);
                row.add(time(of == null ? null : of.get(LIBRARY)));
                row.add(time(of == null ? null : of.get(CLIENT)));
                row.add(time(of == null ? null : of.get(JNI_WORK)));
                row.add(ratio(fixedCostRatios(lane, query)));
                row.add(ratio(of == null ? null : ratios(of.get(JNI_WORK), of.get(JNI_WORK_REGION))));
            }
            rows.add(row.toArray(new String[0]));
        }
        if (rows.size() > 1) {
            appendTable(text, rows);
        } else {
            text.append("(not measured in this run)\n");
        }
        text.append('\n');
    }

    private static void throughputTable(StringBuilder text, List<Lane> lanes) {
        text.append("Calls per second from T threads at once, each calling in a loop, T up to the processors the"
                + " run had; efficiency: calls per second of a round over T times the median of one thread's"
                + " rounds:\n\n");
        List<String[]> rows = new ArrayList<>();
        List<String> header = new ArrayList<>(List.of("query", "records", "threads"));
        for (Lane lane : lanes) {
            header.addAll(List.of(lane.name() + " calls/s", lane.name() + " efficiency"));
        }
        rows.add(header.toArray(new String[0]));
        for (Map.Entry<String, Map<Integer, double[]>> workload : lanes.get(0).throughput.entrySet()) {
            String[] parts = workload.getKey().split("\t");
            for (int threads : workload.getValue().keySet()) {
                List<String> row = new ArrayList<>(List.of(parts[0], parts[1], String.valueOf(threads)));
                for (Lane lane : lanes) {
                    Map<Integer, double[]> of = lane.throughput.get(workload.getKey());
                    double[] calls = of == null ? null : of.get(threads);
                    row.add(calls == null ? "–" : spread(calls));
                    row.add(calls == null ? "–" : ratio(efficiencies(of, threads)));
                }
                rows.add(row.toArray(new String[0]));
            }
        }
        appendTable(text, rows);
        text.append('\n');
    }

    /**
     * Per round: calls per second at T threads over T times the median of the
     * one-thread rounds, a steadier baseline than the one round beside it.
     */
    static double[] efficiencies(Map<Integer, double[]> byThreads, int threads) {
        double one = Workload.median(byThreads.get(1));
        double[] many = byThreads.get(threads);
        double[] efficiency = new double[many.length];
        for (int round = 0; round < many.length; round++) {
            efficiency[round] = many[round] / (threads * one);
        }
        return efficiency;
    }

    private static void collections(StringBuilder text, List<Lane> lanes) {
        text.append("Garbage collection while the samples were taken:");
        for (Lane lane : lanes) {
            long count = 0;
            long millis = 0;
            String most = "";
            long mostMillis = -1;
            for (Map.Entry<String, long[]> workload : lane.collections.entrySet()) {
                count += workload.getValue()[0];
                millis += workload.getValue()[1];
                if (workload.getValue()[1] > mostMillis) {
                    mostMillis = workload.getValue()[1];
                    most = workload.getKey().replace('\t', ' ') + " records";
                }
            }
            text.append(String.format(Locale.ROOT, " %s: %d collections, %d ms in all, the most in %s (%d ms);",
                    lane.name(), count, millis, most, mostMillis));
        }
        text.setLength(text.length() - 1);
        text.append(". The VM's own log of each collection is gc-*.log beside the samples.\n\n");
    }

    // ---- targets

    private interface RatioOf {
        double[] of(Lane lane, String key);
    }

    private static void targets(StringBuilder text, List<Lane> lanes) {
        text.append("Targets:\n");
        Predicate<String> goalListings = key -> (key.startsWith("list") && key.contains("every record")
                || key.startsWith("listFirstCodes, 50 % in scope")) && (key.endsWith("\t" + AGAINST_JNA)
                || key.endsWith("\t" + LARGEST));
        target(text, withoutFfm(lanes), "listings of 10 000 and 65 535 codes, library/floor at most 1.05", goalListings,
                (lane, key) -> ratios(lane.series(key, LIBRARY), lane.series(key, FLOOR)), 1.05, true);
        target(text, withFfm(lanes), "listings of 10 000 and 65 535 codes, library/FFM at most 1.0", goalListings,
                (lane, key) -> ratios(lane.series(key, LIBRARY), lane.series(key, FFM)), 1.0, true);
        target(text, lanes, "miss scans of 65 535 records, library/floor at most 1.05",
                key -> key.equals(key("findFirstCode miss", LARGEST)) || key.equals(key("findSecondCode miss", LARGEST)),
                (lane, key) -> ratios(lane.series(key, LIBRARY), lane.series(key, FLOOR)), 1.05, true);
        target(text, lanes, "resolveEntry on 10 000 records (cache-resident), library/floor at most 1.10",
                key -> key.startsWith("resolveEntry") && key.endsWith("\t" + CACHE_RESIDENT),
                (lane, key) -> ratios(lane.series(key, LIBRARY), lane.series(key, FLOOR)), 1.10, true);
        target(text, lanes, "resolveEntry on 65 535 records (memory-bound), library/floor at most 1.10",
                key -> key.startsWith("resolveEntry") && key.endsWith("\t" + LARGEST),
                (lane, key) -> ratios(lane.series(key, LIBRARY), lane.series(key, FLOOR)), 1.10, true);
        target(text, withoutFfm(lanes), "listings of 65 535 codes, library/plain JNI at most 0.85",
                key -> key.startsWith("list") && key.contains("every record") && key.endsWith("\t" + LARGEST),
                (lane, key) -> ratios(lane.series(key, LIBRARY), lane.series(key, PLAIN_JNI)), 0.85, true);
        target(text, lanes, "listings of 10 000 codes, JNA/library at least 4",
                key -> key.startsWith("list") && key.contains("every record") && key.endsWith("\t" + AGAINST_JNA),
                (lane, key) -> ratios(lane.series(key, JNA), lane.series(key, LIBRARY)), 4, false);
        for (Lane lane : lanes) {
            if (lane.fixedCost.isEmpty()) {
                continue;
            }
            Lane fixed = new Lane();
            fixed.facts.putAll(lane.facts);
            fixed.samples.putAll(lane.fixedCost);
            target(text, List.of(fixed), "fixed cost per call, (library over an empty client − its client calls)/JNI work at most 1.10",
                    key -> true, (of, query) -> fixedCostRatios(lane, query), 1.10, true);
        }
        for (Lane lane : lanes) {
            if (lane.throughput.isEmpty()) {
                continue;
            }
            int cores = Integer.parseInt(lane.facts.get("processors"));
            StringBuilder values = new StringBuilder();
            int missed = 0;
            int counted = 0;
            for (Map.Entry<String, Map<Integer, double[]>> workload : lane.throughput.entrySet()) {
                for (int threads : workload.getValue().keySet()) {
                    if (threads == 1 || threads > cores) {
                        continue;
                    }
                    double efficiency = Workload.median(efficiencies(workload.getValue(), threads));
                    boolean met = efficiency >= 0.75;
                    missed += met ? 0 : 1;
                    counted++;
                    values.append(values.length() == 0 ? "" : ", ").append(workload.getKey().replace('\t', ' '))
                            .append(" records, ").append(threads).append(" threads ").append(significant(efficiency))
                            .append(met ? "" : " (missed)");
                }
            }
            text.append("- ").append(lane.name()).append(": threads up to the ").append(cores)
                    .append(" processors, efficiency at least 0.75: ").append(verdict(missed, counted))
                    .append(counted == 0 ? "" : "; " + values).append('\n');
        }
    }

    private static List<Lane> lanesWhere(List<Lane> lanes, Predicate<Lane> test) {
        List<Lane> some = new ArrayList<>();
        for (Lane lane : lanes) {
            if (test.test(lane)) {
                some.add(lane);
            }
        }
        return some;
    }

    private static List<Lane> withFfm(List<Lane> lanes) {
        return lanesWhere(lanes, lane -> lane.has(FFM));
    }

    private static List<Lane> withoutFfm(List<Lane> lanes) {
        return lanesWhere(lanes, lane -> !lane.has(FFM));
    }

    private static String verdict(int missed, int counted) {
        return counted == 0 ? "not measured in this run" : missed == 0 ? "met" : missed + " of " + counted + " missed";
    }

    private static void target(StringBuilder text, List<Lane> lanes, String name, Predicate<String> applies,
            RatioOf ratioOf, double bound, boolean atMost) {
        for (Lane lane : lanes) {
            StringBuilder values = new StringBuilder();
            int missed = 0;
            int counted = 0;
            for (String key : lane.samples.keySet()) {
                double[] ratios = applies.test(key) ? ratioOf.of(lane, key) : null;
                if (ratios == null) {
                    continue;
                }
                double value = Workload.median(ratios);
                boolean met = atMost ? value <= bound : value >= bound;
                missed += met ? 0 : 1;
                counted++;
                values.append(values.length() == 0 ? "" : ", ").append(key.split("\t")[0]).append(' ')
                        .append(ratio(ratios)).append(met ? "" : " (missed)");
            }
            if (counted == 0 && !hasJna(lane) && name.contains("JNA")) {
                continue;  // no JNA in this VM
            }
            text.append("- ").append(lane.name()).append(": ").append(name).append(": ")
                    .append(verdict(missed, counted)).append(counted == 0 ? "" : "; " + values).append('\n');
        }
    }

    // ---- the plot

    /**
     * One file per plotted query: a comment naming it, then per list size the
     * medians in microseconds of the library, the floor and JNA in the first
     * lane, the library and the floor in the second, the library and the FFM
     * binding in the third (NaN where none).
     */
    static void writePlotData(Path folder, List<Lane> lanes) throws IOException {
        int number = 0;
        for (String query : PLOTTED) {
            StringBuilder data = new StringBuilder("# " + query + "\n");
            boolean any = false;
            for (String key : lanes.get(0).samples.keySet()) {
                if (!key.startsWith(query + "\t")) {
                    continue;
                }
                any = true;
                data.append(key.split("\t")[1]);
                for (int index = 0; index < 3; index++) {
                    Lane lane = index < lanes.size() ? lanes.get(index) : null;
                    String[] implementations = index == 0 ? new String[] {LIBRARY, FLOOR, JNA}
                            : index == 1 ? new String[] {LIBRARY, FLOOR} : new String[] {LIBRARY, FFM};
                    for (String implementation : implementations) {
                        double[] series = lane == null ? null : lane.series(key, implementation);
                        data.append('\t').append(series == null ? "NaN"
                                : String.format(Locale.ROOT, "%.6g", Workload.median(series) / 1e3));
                    }
                }
                data.append('\n');
            }
            if (any) {
                Files.write(folder.resolve("plot-" + ++number + ".tsv"), data.toString().getBytes(StandardCharsets.UTF_8));
            }
        }
    }

    // ---- formatting

    private static void appendTable(StringBuilder text, List<String[]> rows) {
        int[] widths = new int[rows.get(0).length];
        for (String[] row : rows) {
            for (int column = 0; column < row.length; column++) {
                widths[column] = Math.max(widths[column], row[column].length());
            }
        }
        for (int index = 0; index < rows.size(); index++) {
            appendRow(text, rows.get(index), widths);
            if (index == 0) {
                String[] rule = new String[widths.length];
                for (int column = 0; column < widths.length; column++) {
                    rule[column] = isText(rows, column) ? "-".repeat(widths[column])
                            : "-".repeat(widths[column] - 1) + ":";
                }
                appendRow(text, rule, widths);
            }
        }
    }

    private static boolean isText(List<String[]> rows, int column) {
        return column == 0 || rows.get(0)[column].equals("listing") || rows.get(0)[column].equals("query");
    }

    private static void appendRow(StringBuilder text, String[] cells, int[] widths) {
        text.append('|');
        for (int column = 0; column < cells.length; column++) {
            String cell = cells[column];
            String padding = " ".repeat(widths[column] - cell.length());
            text.append(' ').append(column == 0 ? cell + padding : padding + cell).append(" |");
        }
        text.append('\n');
    }

    /** A median and its spread in one unit: "12.3 µs (12.1–13.0)". */
    private static String time(double[] nanos) {
        if (nanos == null) {
            return "–";
        }
        double median = Workload.median(nanos);
        double scale = Math.abs(median) < 1e3 ? 1 : Math.abs(median) < 1e6 ? 1e3 : 1e6;
        String unit = scale == 1 ? "ns" : scale == 1e3 ? "µs" : "ms";
        String digits = digitsFor(median / scale);
        return String.format(Locale.ROOT, digits + " %s (" + digits + "–" + digits + ")", median / scale, unit,
                Workload.quantile(nanos, 0.1) / scale, Workload.quantile(nanos, 0.9) / scale);
    }

    private static String ratio(double[] ratios) {
        if (ratios == null) {
            return "–";
        }
        double median = Workload.median(ratios);
        String digits = digitsFor(median);
        return String.format(Locale.ROOT, digits + " (" + digits + "–" + digits + ")", median,
                Workload.quantile(ratios, 0.1), Workload.quantile(ratios, 0.9));
    }

    /** A median and its p10–p90, three significant digits each. */
    private static String spread(double[] values) {
        return significant(Workload.median(values)) + " (" + significant(Workload.quantile(values, 0.1)) + "–"
                + significant(Workload.quantile(values, 0.9)) + ")";
    }

    private static String significant(double value) {
        return String.format(Locale.ROOT, digitsFor(value), value);
    }

    /** Three significant digits. */
    private static String digitsFor(double value) {
        double magnitude = Math.abs(value);
        return magnitude >= 100 ? "%.0f" : magnitude >= 10 ? "%.1f" : "%.2f";
    }
}
