package org.dirbridge;

import java.lang.reflect.Method;
import java.util.List;
import java.util.Objects;

/**
 * A mix of calls of all five methods (matches, misses, null arguments, kind-6
 * and override entries, a long name text, a two-byte character) with the answer
 * each gives in three directories: a healthy one, one whose lists fail part way
 * through a scan, and one whose lists cannot be opened. The stress and soak
 * tests repeat these calls and check every answer.
 */
final class MixedCalls {

    private static final String D = DirectoryBridge.DEFAULT_TEXT;
    private static final String NM = DirectoryBridge.NO_MATCH_TEXT;

    /** The same records, with the failures each directory asks for. */
    enum Directory {
        HEALTHY("", ""),
        /** The third next of the mapping list and the second of the entry list fail. */
        FAULTY("\"nextFailure\": {\"at\": 2, \"returnCode\": 9},", "\"nextFailure\": {\"at\": 1, \"returnCode\": 9},"),
        /** The mapping list fails to open; the entry list stays at -1445 after InitializeClient. */
        UNOPENABLE("\"openReturnCode\": 7,", "\"initializeHelps\": false,");

        private final String mappingSwitches;
        private final String entrySwitches;

        Directory(String mappingSwitches, String entrySwitches) {
            this.mappingSwitches = mappingSwitches;
            this.entrySwitches = entrySwitches;
        }

        void write() {
            DirectoryFile.write("{\"currentId\": \"U0000001\",\n"
                    + "\"mappingList\": {" + mappingSwitches + "\"records\": [\n"
                    + "  {\"firstCode\": \"A3\", \"secondCode\": \"B7\", \"scopeCode\": \"S1\"},\n"
                    + "  {\"firstCode\": \"A4\", \"secondCode\": \"B8\", \"scopeCode\": \"S1\"},\n"
                    + "  {\"firstCode\": \"A5\", \"secondCode\": \"B7\", \"scopeCode\": \"S2\"},\n"
                    + "  {\"firstCode\": \"A6\", \"secondCode\": \"B9\", \"scopeCode\": \"S1\"},\n"
                    + "  {\"firstCode\": \"A3\", \"secondCode\": \"C1\", \"scopeCode\": \"S2\"},\n"
                    + "  {\"firstCode\": \"M\u00fcller\", \"secondCode\": \"UTF8\", \"scopeCode\": \"S3\"}]},\n"
                    + "\"entryList\": {\"needsInitialize\": true, " + entrySwitches + "\"entries\": [\n"
                    + "  {\"entryId\": \"E0000001\", \"entryName\": \"SMITH, JOHN\"},\n"
                    + "  {\"entryId\": \"E0000002\", \"entryName\": \"JONES MARY\","
                    + " \"overrideName\": \"JONES-TAYLOR, MARY\", \"overrideId\": \"X0000002\"},\n"
                    + "  {\"entryId\": \"E0000003\", \"entryKind\": 6, \"entryName\": \"SERVICE DESK\","
                    + " \"kind6Id\": \"K0000003\"},\n"
                    + "  {\"entryId\": \"E0000004\", \"entryName\": \"OCONNOR-FITZGERALD, SIOBHAN MARGARET\"}]}}\n");
        }
    }

    /** One call and its answer in each directory. */
    static final class Call {
        private final Method method;
        private final Object[] arguments;
        private final Object[] answers;

        private Call(String method, Object[] arguments, Object healthy, Object faulty, Object unopenable) {
            this.method = Natives.named(method);
            this.arguments = arguments;
            this.answers = new Object[] {healthy, faulty, unopenable};
        }

        Object ask() {
            return Natives.call(method, arguments);
        }

        Object expected(Directory directory) {
            return answers[directory.ordinal()];
        }

        boolean answersAsExpected(Directory directory, Object answer) {
            return Objects.deepEquals(expected(directory), answer);
        }

        String describe(Directory directory, Object answer) {
            return Natives.describe(method, arguments) + " in the " + directory + " directory answered "
                    + Natives.describe(answer) + ", expected " + Natives.describe(expected(directory));
        }

        @Override
        public String toString() {
            return Natives.describe(method, arguments);
        }
    }

    static final List<Call> CALLS = List.of(
            call("findFirstCode", args("S1", "B7"), "A3      ", "A3      ", D),
            call("findSecondCode", args("S1", "A4"), "B8      ", "B8      ", D),
            call("findFirstCode", args("S2", "B7"), "A5      ", D, D),
            call("findSecondCode", args("S2", "A3"), "C1      ", D, D),
            call("findFirstCode", args("S3", "UTF8"), "M\u00fcller ", D, D),
            call("findSecondCode", args("S3", "M\u00fcller"), "UTF8    ", D, D),
            call("findFirstCode", args("S1", "Z9"), D, D, D),
            call("findFirstCode", args(null, "B7"), D, D, D),
            call("findSecondCode", args("S1", null), D, D, D),
            call("listFirstCodes", args("S1"), codes("A3      ", "A4      ", "A6      "), null, null),
            call("listSecondCodes", args("S2"), codes("B7      ", "C1      "), null, null),
            call("listFirstCodes", args("S9"), null, null, null),
            call("listSecondCodes", args((String) null), null, null, null),
            call("resolveEntry", args("SMITH", "E0000001"), codes("SMITH, JOHN          ", "E0000001"),
                    codes("SMITH, JOHN          ", "E0000001"), codes(D, D)),
            call("resolveEntry", args("JONES-TAYLOR", "X0000002"), codes("JONES MARY           ", "E0000002"),
                    codes(D, D), codes(D, D)),
            call("resolveEntry", args("", "K0000003"), codes(D, "E0000003"), codes(D, D), codes(D, D)),
            call("resolveEntry", args("OCONNOR-FITZGERALD", "E0000004"),
                    codes("OCONNOR-FITZGERALD, SIOBHAN MARGARET", "E0000004"), codes(D, D), codes(D, D)),
            call("resolveEntry", args("NOBODY", "U0000001"), codes(D, D), codes(D, D), codes(D, D)),
            call("resolveEntry", args("NOBODY", "E9999999"), codes(NM, NM), codes(D, D), codes(D, D)),
            call("resolveEntry", args("SMITH", null), codes(D, D), codes(D, D), codes(D, D)),
            call("resolveEntry", args(null, "E0000001"), codes(D, D), codes(D, D), codes(D, D)));

    private MixedCalls() {
    }

    private static Call call(String method, Object[] arguments, Object healthy, Object faulty, Object unopenable) {
        return new Call(method, arguments, healthy, faulty, unopenable);
    }

    private static Object[] args(String... arguments) {
        return arguments;
    }

    private static String[] codes(String... codes) {
        return codes;
    }
}
