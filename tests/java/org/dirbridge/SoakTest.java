package org.dirbridge;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assumptions.assumeTrue;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.List;
import org.dirbridge.MixedCalls.Call;
import org.dirbridge.MixedCalls.Directory;
import org.junit.jupiter.api.Tag;
import org.junit.jupiter.api.Test;

/**
 * One VM making a million mixed calls, the directory switching between healthy,
 * failing and unopenable every few thousand calls, so that every path of every
 * method runs many times. Memory after the run is what it was after the
 * warm-up, and no list is left open. Run in a VM of its own (the ctest
 * entries java_soak, and java_soak_checked under -Xcheck:jni, each with a
 * fixed, pre-touched heap), so that only this test's memory is measured.
 */
@Tag("soak")
class SoakTest {

    private static final long CALLS = 1_000_000;
    private static final long WARM_UP_CALLS = 100_000;
    private static final long TIME_BOUND_NANOS = 60_000_000_000L;  // a slow machine stops early
    private static final int CALLS_PER_DIRECTORY = 5_000;
    /** Room for the VM's own drift (compiled code, class data) but not for a leak of bytes per call. */
    private static final long RESIDENT_GROWTH_LIMIT_KIB = 4 * 1024;
    private static final Path STATUS = Paths.get("/proc/self/status");

    /** Calls made, and a description of the first wrong answers or lists left open. */
    private static final class Run {
        long calls;
        long wrongAnswers;
        final List<String> faults = new ArrayList<>();

        void fault(String description) {
            if (faults.size() < 5) {
                faults.add(description);
            }
        }
    }

    @Test
    void aMillionMixedCallsLeaveMemoryAndOpenListsAsTheyWere() throws IOException {
        assumeTrue(Files.isReadable(STATUS), "resident memory is read from " + STATUS);
        Run warmUp = run(WARM_UP_CALLS, System.nanoTime() + TIME_BOUND_NANOS);
        assertEquals(List.of(), warmUp.faults, "during the warm-up");
        long residentAfterWarmUp = residentKib();

        long started = System.nanoTime();
        Run soak = run(CALLS, started + TIME_BOUND_NANOS);
        long elapsedMillis = (System.nanoTime() - started) / 1_000_000;
        long residentAfter = residentKib();
        System.out.printf("soak: %d calls in %d ms; VmRSS %d KiB after the warm-up, %d KiB after the run (%+d KiB)%n",
                soak.calls, elapsedMillis, residentAfterWarmUp, residentAfter, residentAfter - residentAfterWarmUp);

        assertEquals(0, soak.wrongAnswers, () -> "wrong answers of " + soak.calls + ": " + soak.faults);
        assertEquals(List.of(), soak.faults);
        assertEquals(0, StandInProbe.openListCount(), "lists left open");
        assertTrue(residentAfter - residentAfterWarmUp <= RESIDENT_GROWTH_LIMIT_KIB,
                () -> "resident memory grew from " + residentAfterWarmUp + " KiB to " + residentAfter + " KiB in "
                        + soak.calls + " calls");
    }

    /** Up to `calls` calls of the mix, or fewer when the deadline passes. */
    private static Run run(long calls, long deadline) {
        Directory[] directories = Directory.values();
        List<Call> mix = MixedCalls.CALLS;
        Run run = new Run();
        Directory directory = null;
        while (run.calls < calls && System.nanoTime() < deadline) {
            if (run.calls % CALLS_PER_DIRECTORY == 0) {
                if (StandInProbe.openListCount() != 0) {
                    run.fault(StandInProbe.openListCount() + " lists open between calls in the " + directory
                            + " directory");
                }
                directory = directories[(int) (run.calls / CALLS_PER_DIRECTORY % directories.length)];
                directory.write();
            }
            Call call = mix.get((int) (run.calls % mix.size()));
            Object answer = call.ask();
            if (!call.answersAsExpected(directory, answer)) {
                run.wrongAnswers++;
                run.fault(call.describe(directory, answer));
            }
            run.calls++;
        }
        return run;
    }

    private static long residentKib() throws IOException {
        for (String line : Files.readAllLines(STATUS)) {
            if (line.startsWith("VmRSS:")) {
                return Long.parseLong(line.replaceAll("[^0-9]", ""));
            }
        }
        throw new IOException("no VmRSS line in " + STATUS);
    }
}
