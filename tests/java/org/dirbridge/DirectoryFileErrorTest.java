package org.dirbridge;

import static org.junit.jupiter.api.Assertions.assertEquals;

import java.lang.reflect.Method;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.stream.Stream;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.MethodSource;

/**
 * A directory file the stand-in cannot read, seen from a whole VM: a child VM
 * (under -Xcheck:jni) calls every method, and its stderr holds only the
 * stand-in's one-line message naming the file, the place and the fault, once;
 * the open fails with the stand-in's returnCode 100, and every method answers
 * its failure result.
 */
class DirectoryFileErrorTest {

    private static final int DIRECTORY_UNAVAILABLE = 100;
    private static final String STAND_IN = "DirectoryClient stand-in: ";

    @TempDir
    Path folder;

    static Stream<Arguments> malformedFiles() {
        return Stream.of(
                Arguments.of("bad JSON", "{\"mappingList\": ",
                        "parse error at line 1, column 17: syntax error while parsing value - unexpected end of"
                                + " input; expected '[', '{', or a literal"),
                Arguments.of("an array where the directory belongs", "[]", "/: expected an object"),
                Arguments.of("a number where a code belongs", "{\"mappingList\": {\"records\": [{\"firstCode\": 7}]}}",
                        "/mappingList/records/0/firstCode: expected a text or {\"hex\": \"...\"}"),
                Arguments.of("a text where a return code belongs", "{\"entryList\": {\"openReturnCode\": \"12\"}}",
                        "/entryList/openReturnCode: expected a whole number"),
                Arguments.of("an object where the records belong", "{\"mappingList\": {\"records\": {}}}",
                        "/mappingList/records: expected an array"),
                Arguments.of("an identifier of 8 characters and 9 bytes",
                        "{\"entryList\": {\"entries\": [{\"entryId\": \"E000000\u00e9\"}]}}",
                        "/entryList/entries/0/entryId: text of 9 bytes is longer than the field's 8"),
                Arguments.of("an unknown key", "{\"mappingList\": {\"record\": []}}",
                        "/mappingList/record: unknown key"),
                Arguments.of("entry kind 256", "{\"entryList\": {\"entries\": [{}, {\"entryKind\": 256}]}}",
                        "/entryList/entries/1/entryKind: expected a whole number from 0 to 255"),
                Arguments.of("entry kind -1", "{\"entryList\": {\"entries\": [{\"entryKind\": -1}]}}",
                        "/entryList/entries/0/entryKind: expected a whole number from 0 to 255"));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("malformedFiles")
    void aMalformedFileIsNamedByPlaceAndFault(String fault, String text, String placeAndFault) throws Exception {
        Path file = folder.resolve("directory.json");
        Files.write(file, text.getBytes(StandardCharsets.UTF_8));
        assertChildVmReports(file.toString(), STAND_IN + file + ": " + placeAndFault);
    }

    @Test
    void aMissingFileIsNamed() throws Exception {
        Path file = folder.resolve("missing.json");
        assertChildVmReports(file.toString(), STAND_IN + file + ": cannot be read: No such file or directory");
    }

    @Test
    void aFolderInPlaceOfTheFileIsNamed() throws Exception {
        assertChildVmReports(folder.toString(), STAND_IN + folder + ": cannot be read: Is a directory");
    }

    @Test
    void anUnsetFileNameIsReported() throws Exception {
        assertChildVmReports(null, STAND_IN + "DIRECTORY_CLIENT_DATA does not name a directory file");
    }

    /** Runs AnswerEveryMethod in a child VM with DIRECTORY_CLIENT_DATA set to `data` (unset when null). */
    private void assertChildVmReports(String data, String message) throws Exception {
        Path out = folder.resolve("stdout.txt");
        Path err = folder.resolve("stderr.txt");
        int exitCode = ChildVm.run(AnswerEveryMethod.class, data, out, err);

        List<String> expectedOut = new ArrayList<>();
        for (Method method : Natives.ALL) {
            expectedOut.add(method.getName() + " " + Natives.describe(Natives.failureAnswer(method)));
        }
        expectedOut.add("entryListOpenReturnCode " + DIRECTORY_UNAVAILABLE);
        List<String> errLines = Files.readAllLines(err, StandardCharsets.UTF_8);
        assertEquals(0, exitCode, () -> "child VM failed: " + errLines);
        // stdout is the answers alone: a JNI warning there fails the comparison.
        assertEquals(expectedOut, Files.readAllLines(out, StandardCharsets.UTF_8));
        // Every method opened a list of the one version of the file: one message.
        assertEquals(List.of(message), errLines, "stderr holds the one message, once");
    }
}
