package org.dirbridge;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.util.ArrayList;
import java.util.List;
import java.util.Objects;
import java.util.SplittableRandom;
import java.util.concurrent.CyclicBarrier;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.Future;
import java.util.concurrent.atomic.AtomicLong;
import org.dirbridge.MixedCalls.Call;
import org.dirbridge.MixedCalls.Directory;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.EnumSource;

/** Many threads calling all five methods at once get exactly the answers one thread gets. */
class ConcurrentCallsTest {

    private static final int THREADS = 16;
    private static final int CALLS_PER_THREAD = 20_000;
    private static final int MISMATCHES_SHOWN = 5;

    @ParameterizedTest
    @EnumSource(Directory.class)
    void sixteenThreadsGetTheSingleThreadAnswers(Directory directory) throws Exception {
        directory.write();
        List<Call> calls = MixedCalls.CALLS;
        List<Object> singleThreadAnswers = new ArrayList<>();
        for (Call call : calls) {
            Object answer = call.ask();
            assertTrue(call.answersAsExpected(directory, answer), () -> call.describe(directory, answer));
            singleThreadAnswers.add(answer);
        }
        directory.write();  // read anew: the threads race through the first load and InitializeClient

        AtomicLong wrongAnswers = new AtomicLong();
        CyclicBarrier start = new CyclicBarrier(THREADS);
        ExecutorService pool = Executors.newFixedThreadPool(THREADS);
        List<Future<List<String>>> threads = new ArrayList<>();
        for (int thread = 0; thread < THREADS; thread++) {
            SplittableRandom order = new SplittableRandom(thread);
            threads.add(pool.submit(() -> {
                List<String> mismatches = new ArrayList<>();
                start.await();  // all threads begin together, so their calls overlap
                for (int n = 0; n < CALLS_PER_THREAD; n++) {
                    int index = order.nextInt(calls.size());
                    Object answer = calls.get(index).ask();
                    if (!Objects.deepEquals(singleThreadAnswers.get(index), answer)
                            && wrongAnswers.incrementAndGet() <= MISMATCHES_SHOWN) {
                        mismatches.add(calls.get(index).describe(directory, answer));
                    }
                }
                return mismatches;
            }));
        }
        List<String> mismatches = new ArrayList<>();
        try {
            for (Future<List<String>> thread : threads) {
                mismatches.addAll(thread.get());
            }
        } finally {
            pool.shutdown();
        }
        assertEquals(0, wrongAnswers.get(), () -> "wrong answers of " + THREADS * CALLS_PER_THREAD + ", the first: "
                + mismatches);
        assertEquals(0, StandInProbe.openListCount(), "lists left open");
    }
}
