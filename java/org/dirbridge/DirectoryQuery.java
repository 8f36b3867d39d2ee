package org.dirbridge;

import java.io.PrintStream;
import java.io.UnsupportedEncodingException;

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
 * </pre>
 *
 * <p>{@code java -jar dirbridge.jar} runs it. When the native library does not
 * load, it prints one line saying why and exits with status 1.
 */
public final class DirectoryQuery {

    private static final String USAGE = "usage: dirbridge-query findFirstCode SCOPE SECOND_CODE"
            + " | findSecondCode SCOPE FIRST_CODE | listFirstCodes SCOPE | listSecondCodes SCOPE"
            + " | resolveEntry NAME ID | --version";

    private DirectoryQuery() {
    }

    /**
     * Runs the query that the arguments name and prints its answer.
     *
     * @param args the method's name and its arguments, or {@code --version}
     * @throws UnsupportedEncodingException never: every VM has UTF-8
     */
    public static void main(String[] args) throws UnsupportedEncodingException {
        PrintStream out = new PrintStream(System.out, true, "UTF-8");
        if (args.length == 1 && args[0].equals("--version")) {
            out.println(versionLine());
            return;
        }
        String mismatch = LoadFailure.wordSizeMismatch();
        if (mismatch != null) {
            failToLoad(mismatch);
        }
        String answer;
        try {
            answer = run(args);
        } catch (UnsatisfiedLinkError error) {
            failToLoad(LoadFailure.explain(error));
            return;
        }
        if (answer == null) {
            System.err.println(USAGE);
            System.exit(2);
        }
        out.println(answer);
    }

    private static void failToLoad(String why) {
        System.err.println("dirbridge-query: " + why);
        System.exit(1);
    }

    /** The command's name and version. */
    static String versionLine() {
        return "dirbridge-query (dirbridge) " + Version.NUMBER + ", commit " + Version.COMMIT;
    }

    /** The JSON text of the query's answer, or null when the arguments name no query. */
    static String run(String[] args) {
        if (args.length == 0) {
            return null;
        }
        String method = args[0];
        int arity = args.length - 1;
        if (arity == 2 && method.equals("findFirstCode")) {
            return json(DirectoryBridge.findFirstCode(args[1], args[2]));
        }
        if (arity == 2 && method.equals("findSecondCode")) {
            return json(DirectoryBridge.findSecondCode(args[1], args[2]));
        }
        if (arity == 1 && method.equals("listFirstCodes")) {
            return json(DirectoryBridge.listFirstCodes(args[1]));
        }
        if (arity == 1 && method.equals("listSecondCodes")) {
            return json(DirectoryBridge.listSecondCodes(args[1]));
        }
        if (arity == 2 && method.equals("resolveEntry")) {
            return json(DirectoryBridge.resolveEntry(args[1], args[2]));
        }
        return null;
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
