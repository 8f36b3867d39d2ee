package org.dirbridge.bench;

import java.util.Arrays;
import java.util.Collections;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import java.util.Random;
import java.util.function.Supplier;

/**
 * One query on one list size, answered by each implementation, and what the
 * measurements gave. The implementations' samples are taken in turns, one
 * sample of each per round in a shuffled order, so that a machine that
 * drifts affects them all alike. Each sample follows one untimed call of the
 * same implementation: it measures the calls, not the caches that the
 * implementation before it left (a list of 65 535 entries does not fit in
 * a core's cache).
 */
final class Workload {

    static final String LIBRARY = "library";
    static final String SCAN_FLOOR = "scan floor";
    static final String JAVA_FLOOR = "Java floor";
    static final String JNA = "JNA";

    /** Runs {@code calls} calls of one implementation. */
    @FunctionalInterface
    interface Calls {
        void run(int calls);
    }

    /** What a measurement took: one sample, the time per call of a batch of calls. */
    static final class Series {
        final Calls calls;
        int batch = 1;
        double[] nanosPerCall = new double[0];

        Series(Calls calls) {
            this.calls = calls;
        }

        double median() {
            return Workload.median(nanosPerCall);
        }

        double min() {
            return Arrays.stream(nanosPerCall).min().orElse(Double.NaN);
        }

        double max() {
            return Arrays.stream(nanosPerCall).max().orElse(Double.NaN);
        }
    }

    /** Timing of one run: the samples per implementation and how long each lasts at least. */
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

    /** The last answer of any call, kept so that no call can be dropped as unused. */
    static Object sink;

    final String query;
    final int records;
    final Map<String, Series> series = new LinkedHashMap<>();
    private final Runnable prepareAndCheck;

    /**
     * @param prepareAndCheck prepares what the implementations need and checks
     *        that each gives the right answer; throws IllegalStateException
     *        when one does not
     */
    Workload(String query, int records, Runnable prepareAndCheck) {
        this.query = query;
        this.records = records;
        this.prepareAndCheck = prepareAndCheck;
    }

    Workload with(String implementation, Calls calls) {
        series.put(implementation, new Series(calls));
        return this;
    }

    static double median(double[] values) {
        double[] sorted = values.clone();
        Arrays.sort(sorted);
        int middle = sorted.length / 2;
        return sorted.length % 2 == 1 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
    }

    /** Calls that each make one call of {@code call}. */
    static Calls eachCall(Supplier<Object> call) {
        return calls -> {
            for (int index = 0; index < calls; index++) {
                sink = call.get();
            }
        };
    }

    Series get(String implementation) {
        return series.get(implementation);
    }

    /** Checks the answers, warms every implementation up, then takes the samples. */
    void measure(Timing timing) {
        prepareAndCheck.run();
        Series[] all = series.values().toArray(new Series[0]);
        for (Series each : all) {
            warmUpAndCalibrate(each, timing);
            each.nanosPerCall = new double[timing.samples];
        }
        System.gc();
        List<Series> order = Arrays.asList(all);
        Random shuffler = new Random(records * 31L + query.hashCode());
        for (int round = 0; round < timing.samples; round++) {
            Collections.shuffle(order, shuffler);
            for (Series each : order) {
                each.calls.run(1);
                long start = System.nanoTime();
                each.calls.run(each.batch);
                each.nanosPerCall[round] = (double) (System.nanoTime() - start) / each.batch;
            }
        }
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
}
