package org.dirbridge.bench;

import static org.dirbridge.bench.Workload.JAVA_FLOOR;
import static org.dirbridge.bench.Workload.JNA;
import static org.dirbridge.bench.Workload.LIBRARY;
import static org.dirbridge.bench.Workload.SCAN_FLOOR;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.time.LocalDate;
import java.time.ZoneOffset;
import java.util.ArrayList;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Locale;
import java.util.Map;
import java.util.function.Predicate;

/** The table of a run, the targets it is held to, and the plot's data. */
final class Report {

    private static final int LARGEST = 65_535;
    private static final int AGAINST_JNA = 10_000;

    private final List<Workload> workloads;
    private final Workload.Timing timing;

    Report(List<Workload> workloads, Workload.Timing timing) {
        this.workloads = workloads;
        this.timing = timing;
    }

    /** What the library is measured against: the scan floor plus the Java floor where there is one. */
    static double floor(Workload workload) {
        Workload.Series javaFloor = workload.get(JAVA_FLOOR);
        return workload.get(SCAN_FLOOR).median() + (javaFloor == null ? 0 : javaFloor.median());
    }

    /**
     * The library's time over the floor's, as the median of the ratios of
     * each round: the samples of one round are taken close together, so the
     * ratio of a round is little touched by whatever else the machine does.
     */
    static double libraryOverFloor(Workload workload) {
        double[] library = workload.get(LIBRARY).nanosPerCall;
        double[] scanFloor = workload.get(SCAN_FLOOR).nanosPerCall;
        Workload.Series javaFloor = workload.get(JAVA_FLOOR);
        double[] ratios = new double[library.length];
        for (int round = 0; round < ratios.length; round++) {
            ratios[round] = library[round] / (scanFloor[round] + (javaFloor == null ? 0 : javaFloor.nanosPerCall[round]));
        }
        return Workload.median(ratios);
    }

    /** JNA's time over the library's, as the median of the ratios of each round. */
    static double jnaOverLibrary(Workload workload) {
        double[] jna = workload.get(JNA).nanosPerCall;
        double[] library = workload.get(LIBRARY).nanosPerCall;
        double[] ratios = new double[jna.length];
        for (int round = 0; round < ratios.length; round++) {
            ratios[round] = jna[round] / library[round];
        }
        return Workload.median(ratios);
    }

    String markdown() {
        StringBuilder text = new StringBuilder();
        text.append(machine()).append("\n\n");
        List<String[]> rows = new ArrayList<>();
        rows.add(new String[] {"query", "records", "library", "scan floor", "Java floor", "JNA", "library ns/rec",
            "floor ns/rec", "JNA ns/rec", "library/floor", "JNA/library"});
        for (Workload workload : workloads) {
            rows.add(new String[] {workload.query, String.valueOf(workload.records), spread(workload.get(LIBRARY)),
                spread(workload.get(SCAN_FLOOR)), spread(workload.get(JAVA_FLOOR)), spread(workload.get(JNA)),
                perRecord(workload, workload.get(LIBRARY).median()), perRecord(workload, floor(workload)),
                perRecord(workload, workload.get(JNA).median()), ratio(libraryOverFloor(workload)),
                ratio(jnaOverLibrary(workload))});
        }
        appendTable(text, rows);
        text.append('\n').append(String.format(Locale.ROOT,
                "Median time per call, (min–max) over %d samples of at least %.1f ms each per implementation,"
                        + " one sample of each in every round, in a shuffled order. floor = scan floor + Java floor:"
                        + " the Java floor is the String[] built from a prepared byte table for listings, and the VM"
                        + " work the answer needs (argument reads, result strings) on empty lists. Ratios are the"
                        + " median of the ratios of each round.%n%n",
                timing.samples, timing.sampleNanos / 1e6));
        appendTargets(text);
        return text.toString();
    }

    private static String machine() {
        String model = "unknown CPU";
        try {
            for (String line : Files.readAllLines(Paths.get("/proc/cpuinfo"), StandardCharsets.UTF_8)) {
                if (line.startsWith("model name")) {
                    model = line.substring(line.indexOf(':') + 1).trim();
                    break;
                }
            }
        } catch (IOException unreadable) {
            // the model stays unknown
        }
        return String.format(Locale.ROOT, "Measured %s on %d processors (nproc), %s; %s %s.",
                LocalDate.now(ZoneOffset.UTC), Runtime.getRuntime().availableProcessors(), model,
                System.getProperty("java.vm.name"), System.getProperty("java.vm.version"));
    }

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
                    rule[column] = column < 2 ? "-".repeat(widths[column]) : "-".repeat(widths[column] - 1) + ":";
                }
                appendRow(text, rule, widths);
            }
        }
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

    private void appendTargets(StringBuilder text) {
        text.append("Targets:\n");
        target(text, "lookup and resolveEntry miss scans of 65 535 records, library/floor at most 1.25",
                w -> w.records == LARGEST && w.query.endsWith(" miss"), Report::libraryOverFloor, 1.25, true);
        target(text, "listings of 65 535 strings, library/(string floor + scan floor) at most 1.3",
                w -> w.records == LARGEST && w.query.startsWith("list"), Report::libraryOverFloor, 1.3, true);
        target(text, "10 000 records, JNA/library at least 20", w -> w.records == AGAINST_JNA,
                Report::jnaOverLibrary, 20, false);
        target(text, "empty lists, library/(scan floor + VM work of the answer) at most 1.5", w -> w.records == 0,
                Report::libraryOverFloor, 1.5, true);
    }

    private interface Ratio {
        double of(Workload workload);
    }

    private void target(StringBuilder text, String name, Predicate<Workload> applies, Ratio ratio, double bound,
            boolean atMost) {
        StringBuilder values = new StringBuilder();
        int missed = 0;
        int counted = 0;
        for (Workload workload : workloads) {
            if (!applies.test(workload)) {
                continue;
            }
            double value = ratio.of(workload);
            boolean met = atMost ? value <= bound : value >= bound;
            missed += met ? 0 : 1;
            counted++;
            values.append(values.length() == 0 ? "" : ", ").append(workload.query).append(' ').append(ratio(value))
                    .append(met ? "" : " (missed)");
        }
        String verdict = counted == 0 ? "not measured in this run" : missed == 0 ? "met" : missed + " of " + counted + " missed";
        text.append("- ").append(name).append(": ").append(verdict).append(counted == 0 ? "" : "; " + values)
                .append('\n');
    }

    /**
     * One file per query for gnuplot, in the order of the table's last list
     * size (which has every query): a comment
     * line naming the query, then per list size the medians in microseconds of
     * the library, the floor and JNA.
     */
    void writePlotData(Path folder) throws IOException {
        Map<String, StringBuilder> byQuery = new LinkedHashMap<>();
        int largest = workloads.stream().mapToInt(workload -> workload.records).max().orElse(0);
        workloads.stream().filter(workload -> workload.records == largest)
                .forEach(workload -> byQuery.put(workload.query, new StringBuilder("# " + workload.query + "\n")));
        for (Workload workload : workloads) {
            byQuery.computeIfAbsent(workload.query, query -> new StringBuilder("# " + query + "\n"))
                    .append(String.format(Locale.ROOT, "%d\t%.6g\t%.6g\t%.6g%n", workload.records,
                            workload.get(LIBRARY).median() / 1e3, floor(workload) / 1e3,
                            workload.get(JNA).median() / 1e3));
        }
        int number = 0;
        for (StringBuilder data : byQuery.values()) {
            Files.write(folder.resolve("plot-" + ++number + ".tsv"), data.toString().getBytes(StandardCharsets.UTF_8));
        }
    }

    private static String perRecord(Workload workload, double nanos) {
        return workload.records == 0 ? "–" : significant(nanos / workload.records);
    }

    private static String ratio(double value) {
        return significant(value);
    }

    /** A median and its spread in one unit: "12.3 µs (12.1–13.0)". */
    private static String spread(Workload.Series series) {
        if (series == null) {
            return "–";
        }
        double median = series.median();
        double scale = median < 1e3 ? 1 : median < 1e6 ? 1e3 : 1e6;
        String unit = scale == 1 ? "ns" : scale == 1e3 ? "µs" : "ms";
        String digits = digitsFor(median / scale);
        return String.format(Locale.ROOT, digits + " %s (" + digits + "–" + digits + ")", median / scale, unit,
                series.min() / scale, series.max() / scale);
    }

    private static String significant(double value) {
        return String.format(Locale.ROOT, digitsFor(value), value);
    }

    /** Three significant digits. */
    private static String digitsFor(double value) {
        return value >= 100 ? "%.0f" : value >= 10 ? "%.1f" : "%.2f";
    }
}
