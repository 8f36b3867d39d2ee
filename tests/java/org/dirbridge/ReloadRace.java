package org.dirbridge;

import java.io.IOException;
import java.nio.ByteBuffer;
import java.nio.MappedByteBuffer;
import java.nio.channels.FileChannel;
import java.nio.channels.FileLock;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.nio.file.StandardCopyOption;
import java.nio.file.StandardOpenOption;
import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.atomic.AtomicLong;
import java.util.concurrent.atomic.AtomicReference;
import java.util.concurrent.locks.LockSupport;

/**
 * Run in a child VM by {@link ReloadRaceTest}: for the given seconds, a writer
 * rewrites the directory file FILE over and over between two versions of the
 * same size, in place under an exclusive lock (as a careful writer does) and
 * by rename, while four threads list the codes of the scope. Prints one line:
 * how many answers were one version, a mix of both, or null, and whether the
 * last version written was served afterwards.
 *
 * <pre>ReloadRace FILE SECONDS</pre>
 *
 * <p>With "mapped" for SECONDS, a writer that keeps one shared mapping of
 * FILE rewrites it through the mapping once the version before has settled,
 * which changes no time of the file, and a reader lists until it is served.
 * Prints "served after N ms", or "never served" after {@link #MAPPED_WAIT_NANOS}.
 */
final class ReloadRace {

    static final int RECORDS = 3000;
    static final String[] CODES = {"A0000001", "B0000002"};
    static final long PAUSE_NANOS = 200_000; // between rewrites: readers find the file unlocked now and then
    static final long MAPPED_WAIT_NANOS = 30_000_000_000L; // far past the stand-in's 1 s

    private ReloadRace() {
    }

    static byte[] version(int which) {
        StringBuilder json = new StringBuilder("{\"mappingList\": {\"records\": [\n");
        for (int i = 0; i < RECORDS; i++) {
            json.append(i == 0 ? "" : ",\n").append("{\"firstCode\": \"").append(CODES[which])
                    .append("\", \"secondCode\": \"B7\", \"scopeCode\": \"S1\"}");
        }
        return json.append("\n]}}\n").toString().getBytes(StandardCharsets.UTF_8);
    }

    /** The version the answer is wholly, -1 for a mix, -2 for null. */
    static int versionOf(String[] codes) {
        if (codes == null) {
            return -2;
        }
        for (int which = 0; which < CODES.length; which++) {
            boolean all = codes.length == RECORDS;
            for (String code : codes) {
                all &= code.equals(CODES[which]);
            }
            if (all) {
                return which;
            }
        }
        return -1;
    }

    static void writeInPlace(Path file, byte[] text) throws IOException {
        try (FileChannel channel = FileChannel.open(file, StandardOpenOption.WRITE)) {
            FileLock lock = channel.lock();
            ByteBuffer buffer = ByteBuffer.wrap(text);
            while (buffer.hasRemaining()) {
                channel.write(buffer, buffer.position());
            }
            lock.release();
        }
    }

    static void writeByRename(Path file, byte[] text) throws IOException {
        Path aside = Files.createTempFile(file.getParent(), "directory", ".json");
        Files.write(aside, text);
        Files.move(aside, file, StandardCopyOption.REPLACE_EXISTING, StandardCopyOption.ATOMIC_MOVE);
    }

    static void rewriteThroughAMapping(Path file) throws Exception {
        byte[][] versions = {version(0), version(1)};
        Files.write(file, " ".repeat(versions[0].length).getBytes(StandardCharsets.US_ASCII));
        try (FileChannel channel = FileChannel.open(file, StandardOpenOption.READ, StandardOpenOption.WRITE)) {
            MappedByteBuffer mapped = channel.map(FileChannel.MapMode.READ_WRITE, 0, versions[0].length);
            mapped.put(0, versions[0]); // the write fault stamps the file's times, once
            // The file's times a clock tick behind the next read: the version settles.
            Thread.sleep(200);
            if (versionOf(DirectoryBridge.listFirstCodes("S1")) != 0) {
                System.out.println("the first version is not served");
                return;
            }
            mapped.put(0, versions[1]); // the page is dirty already: no fault, no time changes
            long start = System.nanoTime();
            while (versionOf(DirectoryBridge.listFirstCodes("S1")) != 1) {
                if (System.nanoTime() - start > MAPPED_WAIT_NANOS) {
                    System.out.println("never served");
                    return;
                }
                LockSupport.parkNanos(10_000_000);
            }
            System.out.println("served after " + (System.nanoTime() - start) / 1_000_000 + " ms");
        }
    }

    public static void main(String[] args) throws Exception {
        Path file = Paths.get(args[0]);
        if (args[1].equals("mapped")) {
            rewriteThroughAMapping(file);
            return;
        }
        long deadline = System.nanoTime() + (long) (Double.parseDouble(args[1]) * 1e9);
        byte[][] versions = {version(0), version(1)};
        Files.write(file, versions[0]);
        AtomicLong whole = new AtomicLong();
        AtomicLong mixed = new AtomicLong();
        AtomicLong nulls = new AtomicLong();
        AtomicReference<String> firstMix = new AtomicReference<>("");
        List<Thread> readers = new ArrayList<>();
        for (int r = 0; r < 4; r++) {
            Thread reader = new Thread(() -> {
                while (System.nanoTime() < deadline) {
                    String[] codes = DirectoryBridge.listFirstCodes("S1");
                    int which = versionOf(codes);
                    if (which >= 0) {
                        whole.incrementAndGet();
                    } else if (which == -1) {
                        mixed.incrementAndGet();
                        firstMix.compareAndSet("", codes[0] + " ... " + codes[codes.length - 1]);
                    } else {
                        nulls.incrementAndGet();
                    }
                }
            });
            reader.start();
            readers.add(reader);
        }
        int last = 0;
        for (int round = 1; System.nanoTime() < deadline; round++) {
            last = round % 2;
            if (round % 4 < 2) {
                writeInPlace(file, versions[last]);
            } else {
                writeByRename(file, versions[last]);
            }
            LockSupport.parkNanos(PAUSE_NANOS);
        }
        for (Thread reader : readers) {
            reader.join();
        }
        boolean lastServed = versionOf(DirectoryBridge.listFirstCodes("S1")) == last;
        System.out.println("whole " + whole + " mixed " + mixed + " null " + nulls + " lastServed " + lastServed
                + (mixed.get() > 0 ? " firstMix " + firstMix : ""));
    }
}
