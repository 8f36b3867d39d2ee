package org.dirbridge;

import java.io.FileDescriptor;
import java.io.FileOutputStream;
import java.io.IOException;
import java.io.OutputStream;
import java.nio.charset.StandardCharsets;
import java.util.Locale;

/**
 * Command line over {@link DirectoryBridge}: runs one query and prints its
 * answer as JSON, so that trailing blanks and sentinel values stay visible.
 *
 * <pre>
 * dirbridge-query findFirstCode SCOPE SECOND_CODE
 * dirbridge-query findSecondCode SCOPE FIRST_CODE
 * dirbridge-query listFirstCodes SCOPE
 * dirbridge-query listSecondCodes SCOPE
 * dirbridge-query resolveEntry NAME ID
 * dirbridge-query --version
 * dirbridge-query --help
 * </pre>
 *
 * <p>{@code java -jar dirbridge.jar} runs it. It exits with status 0 when it
 * printed what was asked; 1 when the native library does not load (with one
 * line saying why) or standard output cannot be written; 2 when the
 * arguments name no query (with one line saying what is wrong).
 */
public final class DirectoryQuery {

    private static final String COMMAND = "dirbridge-query";
    private static final String VERSION_OPTION = "--version";
    private static final String[] HELP_OPTIONS = {"--help", "-h"};

    /** The queries: each method's name, its arguments' names, and the call. */
    private enum Query {
        FIND_FIRST_CODE("findFirstCode", "SCOPE", "SECOND_CODE") {
            @Override
            String answer(String[] a) {
                return json(DirectoryBridge.findFirstCode(a[0], a[1]));
            }
        },
        FIND_SECOND_CODE("findSecondCode", "SCOPE", "FIRST_CODE") {
            @Override
            String answer(String[] a) {
                return json(DirectoryBridge.findSecondCode(a[0], a[1]));
            }
        },
        LIST_FIRST_CODES("listFirstCodes", "SCOPE") {
            @Override
            String answer(String[] a) {
                return json(DirectoryBridge.listFirstCodes(a[0]));
            }
        },
        LIST_SECOND_CODES("listSecondCodes", "SCOPE") {
            @Override
            String answer(String[] a) {
                return json(DirectoryBridge.listSecondCodes(a[0]));
            }
        },
        RESOLVE_ENTRY("resolveEntry", "NAME", "ID") {
            @Override
            String answer(String[] a) {
                return json(DirectoryBridge.resolveEntry(a[0], a[1]));
            }
        };

        final String method;
        final String[] parameters;

        Query(String method, String... parameters) {
            this.method = method;
            this.parameters = parameters;
        }

        /** The JSON text of the answer to the method's arguments. */
        abstract String answer(String[] arguments);

        String synopsis() {
            return method + " " + String.join(" ", parameters);
        }
    }

    private DirectoryQuery() {
    }

    /**
     * Runs the query that the arguments name and prints its answer.
     *
     * @param args the method's name and its arguments, or {@code --version},
     *             or {@code --help}
     */
    public static void main(String[] args) {
        int status = execute(args);
        if (status != 0) {
            System.exit(status);
        }
    }

    /** Does what the arguments ask; answers the exit status. */
    static int execute(String[] args) {
        if (args.length == 1 && args[0].equals(VERSION_OPTION)) {
            return print(versionLine());
        }
        if (args.length == 1 && isHelp(args[0])) {
            return print(usage());
        }
        String mistake = mistake(args);
        if (mistake != null) {
            System.err.println(COMMAND + ": " + mistake);
            return 2;
        }
        String failure = DirectoryBridgeLibrary.loadFailure();
        if (failure != null) {
            System.err.println(COMMAND + ": " + failure);
            return 1;
        }
        return print(run(args));
    }

    /**
     * Writes the text and a line end to standard output, unbuffered, so that
     * a failed write (a full disk, a closed output) is seen and said in one
     * line: 0 when written, else 1. A PrintStream would swallow the fault.
     */
    private static int print(String text) {
        @SuppressWarnings("resource") // standard output stays open
        OutputStream out = new FileOutputStream(FileDescriptor.out);
        try {
            out.write((text + System.lineSeparator()).getBytes(StandardCharsets.UTF_8));
            out.flush();
            return 0;
        } catch (IOException fault) {
            System.err.println(COMMAND + ": cannot write to standard output: " + fault.getMessage());
            return 1;
        }
    }

    private static boolean isHelp(String argument) {
        for (String option : HELP_OPTIONS) {
            if (option.equals(argument)) {
                return true;
            }
        }
        return false;
    }

    /** What --help prints: the queries, what the command needs, and its exit statuses. */
    static String usage() {
        String n = System.lineSeparator();
        StringBuilder text = new StringBuilder();
        text.append("usage: ").append(COMMAND).append(" METHOD ARGUMENT...").append(n)
                .append("       java [OPTION...] -jar dirbridge.jar METHOD ARGUMENT...").append(n)
                .append("Runs one query of org.dirbridge.DirectoryBridge and prints its answer as JSON,").append(n)
                .append("trailing blanks and sentinels (\"?\", \"<no match>\", null) as they are.").append(n)
                .append(n).append("Methods:").append(n);
        for (Query query : Query.values()) {
            text.append("  ").append(query.synopsis()).append(n);
        }
        String library = System.mapLibraryName(LoadFailure.LIBRARY_NAME);
        text.append("  ").append(VERSION_OPTION).append("    prints the version").append(n)
                .append("  ").append(String.join(", ", HELP_OPTIONS)).append("   prints this text").append(n)
                .append(n)
                .append("What it needs, as Java options before -jar:").append(n)
                .append("  -Djava.library.path=FOLDER  the folder that holds ").append(library).append(", or").append(n)
                .append("  -D").append(DirectoryBridge.LIBRARY_PROPERTY).append("=FILE    that file itself").append(n)
                .append("  -D").append(DirectoryBridge.CLIENT_PROPERTY).append("=PATH     ")
                .append(System.mapLibraryName(LoadFailure.CLIENT_NAME)).append(", the directory client,").append(n)
                .append("                              or the folder that holds it; needless when it lies").append(n)
                .append("                              beside ").append(library).append(n)
                .append("and in the environment, for the stand-in client:").append(n)
                .append("  DIRECTORY_CLIENT_DATA=FILE  the directory file it serves").append(n)
                .append(n)
                .append("Exit status: 0 answered; 1 the library did not load, or standard output could").append(n)
                .append("not be written (one line on standard error says which); 2 the arguments name").append(n)
                .append("no query.");
        return text.toString();
    }

    /** The command's name and version. */
    static String versionLine() {
        return "dirbridge-query (dirbridge) " + Version.NUMBER + ", commit " + Version.COMMIT;
    }

    /** The query the arguments name, or null. */
    private static Query query(String[] args) {
        if (args.length == 0) {
            return null;
        }
        for (Query query : Query.values()) {
            if (query.method.equals(args[0]) && query.parameters.length == args.length - 1) {
                return query;
            }
        }
        return null;
    }

    /**
     * What is wrong with arguments that name no query, in words: an unknown
     * method or option with the nearest one there is, or the count a method
     * takes; null when they name a query.
     */
    static String mistake(String[] args) {
        if (args.length == 0) {
            return "no method named; " + COMMAND + " --help lists them";
        }
        String word = args[0];
        int count = args.length - 1;
        if (word.equals(VERSION_OPTION) || isHelp(word)) {
            return word + " takes no arguments, not " + count;
        }
        for (Query query : Query.values()) {
            if (query.method.equals(word)) {
                if (query.parameters.length == count) {
                    return null;
                }
                return word + " takes " + arguments(query.parameters.length) + ", " + String.join(" ", query.parameters)
                        + ", not " + count;
            }
        }
        String nearest = null;
        int nearestDistance = Integer.MAX_VALUE;
        boolean option = word.startsWith("-");
        String[] options = {VERSION_OPTION, HELP_OPTIONS[0], HELP_OPTIONS[1]};
        for (String candidate : option ? options : methods()) {
            int distance = editDistance(word.toLowerCase(Locale.ROOT), candidate.toLowerCase(Locale.ROOT));
            if (distance < nearestDistance) {
                nearest = candidate;
                nearestDistance = distance;
            }
        }
        return "\"" + word + "\" is no " + (option ? "option" : "method") + " of " + COMMAND + "; did you mean "
                + nearest + "?";
    }

    private static String[] methods() {
        Query[] queries = Query.values();
        String[] names = new String[queries.length];
        for (int i = 0; i < queries.length; i++) {
            names[i] = queries[i].method;
        }
        return names;
    }

    private static String arguments(int count) {
        return count + (count == 1 ? " argument" : " arguments");
    }

    /** Levenshtein distance: the fewest one-character insertions, deletions and substitutions. */
    private static int editDistance(String a, String b) {
        int[] previous = new int[b.length() + 1];
        int[] current = new int[b.length() + 1];
        for (int j = 0; j <= b.length(); j++) {
            previous[j] = j;
        }
        for (int i = 1; i <= a.length(); i++) {
            current[0] = i;
            for (int j = 1; j <= b.length(); j++) {
                int substitution = previous[j - 1] + (a.charAt(i - 1) == b.charAt(j - 1) ? 0 : 1);
                current[j] = Math.min(substitution, Math.min(previous[j], current[j - 1]) + 1);
            }
            int[] swap = previous;
            previous = current;
            current = swap;
        }
        return previous[b.length()];
    }

    /** The JSON text of the query's answer, or null when the arguments name no query. */
    static String run(String[] args) {
        Query query = query(args);
        if (query == null) {
            return null;
        }
        String[] arguments = new String[args.length - 1];
        System.arraycopy(args, 1, arguments, 0, arguments.length);
        return query.answer(arguments);
    }

    static String json(String[] values) {
        if (values == null) {
            return "null";
        }
        StringBuilder text = new StringBuilder("[");
        for (int i = 0; i < values.length; i++) {
            text.append(i == 0 ? "" : ", ").append(json(values[i]));
        }
        return text.append(']').toString();
    }

    /** A JSON string; control characters and unpaired surrogates as escapes. */
    static String json(String value) {
        if (value == null) {
            return "null";
        }
        StringBuilder text = new StringBuilder("\"");
        for (int i = 0; i < value.length(); i++) {
            char c = value.charAt(i);
            boolean pairedSurrogate = Character.isHighSurrogate(c) && i + 1 < value.length()
                    && Character.isLowSurrogate(value.charAt(i + 1))
                    || Character.isLowSurrogate(c) && i > 0 && Character.isHighSurrogate(value.charAt(i - 1));
            if (c == '"' || c == '\\') {
                text.append('\\').append(c);
            } else if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || (Character.isSurrogate(c) && !pairedSurrogate)) {
                text.append(String.format("\\u%04x", (int) c));
            } else {
                text.append(c);
            }
        }
        return text.append('"').toString();
    }
}
