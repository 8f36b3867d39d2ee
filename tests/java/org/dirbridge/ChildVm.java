package org.dirbridge;

import java.io.File;
import java.io.IOException;
import java.net.URISyntaxException;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;

/**
 * A main class of the tests run in a VM of its own (under -Xcheck:jni, and
 * the server or client VM that this suite runs in), with the stand-in
 * serving the file it is given, so that a test chooses the stand-in's file
 * and sees the whole VM's output.
 */
final class ChildVm {

    private ChildVm() {
    }

    /**
     * Runs `main` with DIRECTORY_CLIENT_DATA set to `data` (unset when null),
     * stdout and stderr to the two files; answers the exit code.
     */
    static int run(Class<?> main, String data, Path out, Path err, String... args)
            throws IOException, InterruptedException, URISyntaxException {
        return run(main, List.of("-Djava.library.path=" + System.getProperty("java.library.path")), null, data, out,
                err, args);
    }

    /**
     * Runs `main` as {@link #run(Class, String, Path, Path, String...)} does,
     * but with these VM options in place of the java.library.path of this VM,
     * in `workingDirectory` (this VM's when null). The child sees no
     * LD_LIBRARY_PATH: it loads what its options say.
     */
    static int run(Class<?> main, List<String> vmOptions, Path workingDirectory, String data, Path out, Path err,
            String... args) throws IOException, InterruptedException, URISyntaxException {
        List<String> command = new ArrayList<>();
        command.add(Paths.get(System.getProperty("java.home"), "bin", "java").toString());
        String vm = System.getProperty("dirbridge.test.vm", "default");
        if (!vm.equals("default")) {
            command.add("-" + vm);
        }
        command.add("-Xcheck:jni");
        // As an application runs it (Java 17 takes the option; from 24 the VM warns without it).
        command.add("--enable-native-access=ALL-UNNAMED");
        command.addAll(vmOptions);
        command.add("-cp");
        command.add(classPathOf(DirectoryBridge.class) + File.pathSeparator + classPathOf(main));
        command.add(main.getName());
        command.addAll(Arrays.asList(args));
        ProcessBuilder child = new ProcessBuilder(command).redirectOutput(out.toFile()).redirectError(err.toFile());
        if (workingDirectory != null) {
            child.directory(workingDirectory.toFile());
        }
        child.environment().put("LC_ALL", "C"); // the system's error texts in English
        child.environment().remove("LD_LIBRARY_PATH");
        if (data == null) {
            child.environment().remove("DIRECTORY_CLIENT_DATA");
        } else {
            child.environment().put("DIRECTORY_CLIENT_DATA", data);
        }
        return child.start().waitFor();
    }

    private static String classPathOf(Class<?> type) throws URISyntaxException {
        return Paths.get(type.getProtectionDomain().getCodeSource().getLocation().toURI()).toString();
    }
}
