package org.dirbridge.bench;

import java.lang.management.GarbageCollectorMXBean;
import java.lang.management.ManagementFactory;
import java.util.Arrays;
import java.util.Collections;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import java.util.Random;
import java.util.function.Supplier;

/**
 * One query on one list, answered by each implementation, and what the
 * measurements gave. The implementations' samples are taken in turns, one
 * sample of each per round in a shuffled order, so that a machine that
 * drifts affects them all alike and the ratio of one round compares samples
 * taken close together. Each sample follows one untimed call of the same
 * implementation: it measures the calls, not the caches that the
 * implementation before it left (a list of 65 535 entries does not fit in
 * a core's cache).
 */
final class Workload {

    static final String LIBRARY = "library";
    static final String FLOOR = "floor";
    static final String PLAIN_JNI = "plain JNI";
    static final String JNA = "JNA";
    static final String FFM = "FFM";
    static final String CLIENT = "client";
    static final String JNI_WORK = "JNI work";
    static final String JNI_WORK_REGION = "JNI work, GetStringUTFRegion";

    /** Runs {@code calls} calls of one implementation. */
    @FunctionalInterface
    interface Calls {
        void run(int calls);
    }

    /** Timing of one run: the samples per implementation, how long each lasts at least, the warm-up. */
    static final class Timing {
        final int samples;
        final long sampleNanos;
        final long warmupNanos;

        Timing(int samples, long sampleNanos, long warmupNanos) {
            this.samples = samples;
            this.sampleNanos = sampleNanos;
            this.warmupNanos = warmupNanos;
        }
    }

    private static final class Series {
        final Calls calls;
        int batch = 1;

        Series(Calls calls) {
            this.calls = calls;
        }
    }

    /** The last answer of any call, kept so that no call can be dropped as unused. */
    static Object sink;

    final String query;
    final int records;
    private final Map<String, Series> series = new LinkedHashMap<>();
    private final Runnable check;
    /** Nanoseconds per call of each implementation, one per round. */
    final Map<String, double[]> samples = new LinkedHashMap<>();
    long collections;
    long collectionMillis;

    /** @param check checks that each implementation gives the right answer; throws IllegalStateException if not */
    Workload(String query, int records, Runnable check) {
        this.query = query;
        this.records = records;
        this.check = check;
    }

    Workload with(String implementation, Calls calls) {
        series.put(implementation, new Series(calls));
        return this;
    }

    /** Calls that each make one call of {@code call}. */
    static Calls eachCall(Supplier<Object> call) {
        return calls -> {
            for (int index = 0; index < calls; index++) {
                sink = call.get();
            }
        };
    }

    /** Checks the answers, warms every implementation up, then takes the samples. */
    void measure(Timing timing) {
        check.run();
        for (Series each : series.values()) {
            warmUpAndCalibrate(each, timing);
        }
        for (String implementation : series.keySet()) {
            samples.put(implementation, new double[timing.samples]);
        }
        System.gc();
        long[] gcBefore = collectorTotals();
        List<String> order = new java.util.ArrayList<>(series.keySet());
        Random shuffler = new Random(records * 31L + query.hashCode());
        for (int round = 0; round < timing.samples; round++) {
            Collections.shuffle(order, shuffler);
            for (String implementation : order) {
                Series each = series.get(implementation);
                each.calls.run(1);
                long start = System.nanoTime();
                each.calls.run(each.batch);
                samples.get(implementation)[round] = (double) (System.nanoTime() - start) / each.batch;
            }
        }
        long[] gcAfter = collectorTotals();
        collections = gcAfter[0] - gcBefore[0];
        collectionMillis = gcAfter[1] - gcBefore[1];
    }

    /** Collections so far and the milliseconds they took, over every collector. */
    static long[] collectorTotals() {
        long count = 0;
        long millis = 0;
        for (GarbageCollectorMXBean collector : ManagementFactory.getGarbageCollectorMXBeans()) {
            count += Math.max(0, collector.getCollectionCount());
            millis += Math.max(0, collector.getCollectionTime());
        }
        return new long[] {count, millis};
    }

    /** Runs batches until the warm-up time is over; sets the batch so a sample lasts sampleNanos. */
    private static void warmUpAndCalibrate(Series series, Timing timing) {
        long warmupEnd = System.nanoTime() + timing.warmupNanos;
        int batch = 1;
        long elapsed;
        do {
            long start = System.nanoTime();
            series.calls.run(batch);
            elapsed = Math.max(1, System.nanoTime() - start);
            if (elapsed < timing.sampleNanos) {
                batch = (int) Math.min(1 << 24, Math.max(batch + 1L, batch * timing.sampleNanos / elapsed));
            }
        } while (System.nanoTime() < warmupEnd);
        series.batch = batch;
    }

    static double median(double[] values) {
        return quantile(values, 0.5);
    }

    /** The q-quantile, interpolated between the two nearest of the sorted values. */
    static double quantile(double[] values, double q) {
        if (values.length == 0) {
            return Double.NaN;
        }
        double[] sorted = values.clone();
        Arrays.sort(sorted);
        double position = q * (sorted.length - 1);
        int below = (int) Math.floor(position);
        int above = Math.min(sorted.length - 1, below + 1);
        return sorted[below] + (position - below) * (sorted[above] - sorted[below]);
    }
}
