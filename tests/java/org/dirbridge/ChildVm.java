package org.dirbridge;

import java.io.File;
import java.io.IOException;
import java.net.URISyntaxException;
import java.nio.file.Path;
import java.nio.file.Paths;

/**
 * A main class of the tests run in a VM of its own (under -Xcheck:jni), with
 * the stand-in serving the file it is given, so that a test chooses the
 * stand-in's file and sees the whole VM's output.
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
        String[] command = new String[6 + args.length];
        command[0] = Paths.get(System.getProperty("java.home"), "bin", "java").toString();
        command[1] = "-Xcheck:jni";
        command[2] = "-Djava.library.path=" + System.getProperty("java.library.path");
        command[3] = "-cp";
        command[4] = classPathOf(DirectoryBridge.class) + File.pathSeparator + classPathOf(main);
        command[5] = main.getName();
        System.arraycopy(args, 0, command, 6, args.length);
        ProcessBuilder child = new ProcessBuilder(command).redirectOutput(out.toFile()).redirectError(err.toFile());
        child.environment().put("LC_ALL", "C"); // the system's error texts in English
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
