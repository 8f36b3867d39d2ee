package org.dirbridge.bench;

import java.util.ArrayList;
import java.util.Collections;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import java.util.Random;
import java.util.concurrent.CyclicBarrier;
import java.util.concurrent.atomic.AtomicLong;
import java.util.function.Supplier;

/**
 * Calls per second of one query made by T threads at once, for several T,
 * each thread calling the library in a loop for a fixed time. The thread
 * counts are measured in a shuffled order in every round, so that the
 * efficiency of a round, calls per second at T over T times those at one
 * thread, compares measurements taken close together.
 */
final class Throughput {

    final String query;
    final int records;
    final int[] threadCounts;
    /** Calls per second, per thread count, one per round. */
    final Map<Integer, double[]> callsPerSecond = new LinkedHashMap<>();
    private final Supplier<Object> call;

    Throughput(String query, int records, int[] threadCounts, Supplier<Object> call) {
        this.query = query;
        this.records = records;
        this.threadCounts = threadCounts.clone();
        this.call = call;
    }

    void measure(int rounds, long runNanos) throws InterruptedException {
        for (int threads : threadCounts) {
            callsPerSecond.put(threads, new double[rounds]);
        }
        run(threadCounts[threadCounts.length - 1], runNanos);  // warm-up on every thread
        List<Integer> order = new ArrayList<>();
        for (int threads : threadCounts) {
            order.add(threads);
        }
        Random shuffler = new Random(query.hashCode() + records);
        for (int round = 0; round < rounds; round++) {
            Collections.shuffle(order, shuffler);
            for (int threads : order) {
                callsPerSecond.get(threads)[round] = run(threads, runNanos);
            }
        }
    }

    /** Calls per second of {@code threads} threads calling for {@code runNanos} from a common start. */
    private double run(int threads, long runNanos) throws InterruptedException {
        AtomicLong calls = new AtomicLong();
        CyclicBarrier start = new CyclicBarrier(threads);
        long[] elapsed = new long[threads];
        Object[] answers = new Object[threads];  // each thread's last answer, kept apart from the others
        List<Thread> running = new ArrayList<>();
        for (int index = 0; index < threads; index++) {
            int slot = index;
            Thread thread = new Thread(() -> {
                try {
                    start.await();
                } catch (Exception interrupted) {
                    return;
                }
                long begin = System.nanoTime();
                long end = begin + runNanos;
                long made = 0;
                long now;
                Object answer;
                do {
                    answer = call.get();
                    made++;
                    now = System.nanoTime();
                } while (now < end);
                elapsed[slot] = now - begin;
                answers[slot] = answer;
                calls.addAndGet(made);
            });
            running.add(thread);
            thread.start();
        }
        long longest = 0;
        for (int index = 0; index < threads; index++) {
            running.get(index).join();
        }
        for (long each : elapsed) {
            longest = Math.max(longest, each);
        }
        Workload.sink = answers;
        return calls.get() * 1e9 / Math.max(1, longest);
    }
}
