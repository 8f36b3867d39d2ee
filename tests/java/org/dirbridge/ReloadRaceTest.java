package org.dirbridge;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.List;
import java.util.regex.Matcher;
import java.util.regex.Pattern;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

/**
 * Readers while the directory file is rewritten (ReloadRace, in a child VM
 * serving a file of this test's folder): every answer is one version whole,
 * never a mix of two, never null, and the last version written is served.
 */
class ReloadRaceTest {

    @TempDir
    Path folder;

    /** ReloadRace's output in a child VM, given the file and then SECONDS or "mapped"; nothing on stderr. */
    private String raceResult(String mode) throws Exception {
        Path out = folder.resolve("stdout.txt");
        Path err = folder.resolve("stderr.txt");
        String file = folder.resolve("directory.json").toString();
        int exitCode = ChildVm.run(ReloadRace.class, file, out, err, file, mode);
        List<String> errLines = Files.readAllLines(err, StandardCharsets.UTF_8);
        assertEquals(0, exitCode, () -> "child VM failed: " + errLines);
        assertEquals(List.of(), errLines, "nothing on stderr");
        return String.join("\n", Files.readAllLines(out, StandardCharsets.UTF_8));
    }

    @Test
    void readersDuringRewritesGetOneVersionWhole() throws Exception {
        String result = raceResult("3");
        Matcher counts = Pattern.compile("whole (\\d+) mixed (\\d+) null (\\d+) lastServed (\\w+).*").matcher(result);
        assertTrue(counts.matches(), result);
        assertTrue(Long.parseLong(counts.group(1)) > 0, result);
        assertEquals("0", counts.group(2), result);
        assertEquals("0", counts.group(3), result);
        assertEquals("true", counts.group(4), result);
    }

    /** A rewrite that no time of the file shows is served all the same, within the stand-in's second. */
    @Test
    void aRewriteThroughAKeptMappingIsServed() throws Exception {
        String result = raceResult("mapped");
        assertTrue(result.matches("served after \\d+ ms"), result);
    }
}
