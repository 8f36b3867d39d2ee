package org.dirbridge;

/**
 * Queries over the code mapping list and the directory entry list of the
 * directory client library, answered by the native library {@code dirbridge}.
 *
 * <h2>Reading the answers</h2>
 * <ul>
 * <li>Codes and identifiers are fields of {@value #CODE_WIDTH} bytes, names of
 * {@value #NAME_WIDTH} bytes. Widths count bytes of the string's modified UTF-8
 * form, not characters: {@code 'é'} counts two, {@code '€'} three, a character
 * outside the Basic Multilingual Plane six, and U+0000 two.</li>
 * <li>An argument is cut to the width and filled with blanks up to it, then
 * compared with record fields byte for byte. So {@code "ABCDEFGHIJ"} and
 * {@code "ABCDEFGH"} are the same code, and {@code ""} is the blank code.
 * A cut may fall inside a character; the bytes before it stay.</li>
 * <li>Answers keep the field's trailing blanks: a code stored as {@code AB}
 * comes back as {@code "AB      "}. Nothing is trimmed, so an answer can be
 * passed back as an argument and gives the same key.</li>
 * <li>A field that holds a zero byte ends there: the answer is shorter than
 * the width, and a code or identifier field holding one never equals any
 * argument. A name field is compared by its leading delimiters and first
 * token, so one holding {@code BROWN}, a zero byte and {@code XYZ} equals
 * the argument {@code "BROWN"}.</li>
 * <li>Record bytes that are not valid modified UTF-8 (text in a legacy code
 * page, a field cut inside a character) come back one character per byte, as
 * U+0080 to U+00FF; no character is dropped.</li>
 * <li>Failures raise no exception and are not logged. They show only as the
 * sentinel values each method names: {@link #DEFAULT_TEXT}, {@link #NO_MATCH_TEXT}
 * or null. Only when the VM itself fails (no memory) does a method return null
 * with the VM's exception pending.</li>
 * </ul>
 *
 * <p>All methods may be called from any thread, also at the same time.
 *
 * <p>When first used, the class loads the native library {@code dirbridge}
 * and the directory client library through {@link DirectoryBridgeLibrary#load()},
 * which says where it looks for them. When they do not load, that first use
 * throws {@link UnsatisfiedLinkError} whose message says why in one line, and
 * every later one throws {@link NoClassDefFoundError}, as the VM does for a
 * class that failed to initialise (from Java 18 on, with that line in its
 * cause); {@link DirectoryBridgeLibrary#loadFailure()} answers the line on
 * every version.
 */
public final class DirectoryBridge {

    /** Width in bytes of codes and identifiers. */
    public static final int CODE_WIDTH = 8;

    /** Width in bytes of names. */
    public static final int NAME_WIDTH = 21;

    /**
     * The answer of a lookup that finds nothing, and the initial value of every
     * element of an array this class returns. Shorter than every field, so it
     * differs from any code that a record holds in full.
     */
    public static final String DEFAULT_TEXT = "?";

    /**
     * Both elements of {@link #resolveEntry}'s answer when no entry matched and
     * the identifier is not the directory client's current identifier. Its ten
     * characters are more than an identifier's {@value #CODE_WIDTH} bytes and fewer
     * than the {@value #NAME_WIDTH} bytes of a name text read in full, so it cannot be
     * taken for either.
     */
    public static final String NO_MATCH_TEXT = "<no match>";

    /**
     * The characters that separate the tokens of a name field: blank and comma.
     * A name field is compared by its leading delimiters and first token only:
     * {@code "SMITH, JOHN"} and {@code "SMITH JOHN"} are both read as
     * {@code "SMITH"} followed by blanks, so the name argument {@code "SMITH"}
     * matches them; {@code " SMITH JOHN"} is read as {@code " SMITH"}.
     */
    public static final String FIELD_DELIMITERS = " ,";

    /**
     * System property that may name the native library's file, absolute or
     * relative to the working directory; without it the library is looked for
     * on {@code java.library.path}.
     */
    public static final String LIBRARY_PROPERTY = "dirbridge.library";

    /**
     * System property that may name the directory client library's file, or
     * the folder that holds it, absolute or relative to the working directory;
     * without it the client is looked for beside the native library.
     */
    public static final String CLIENT_PROPERTY = "dirbridge.client";

    static {
        DirectoryBridgeLibrary.load();
    }

    private DirectoryBridge() {
    }

    /**
     * Translates a second code into its first code within a scope.
     *
     * @param scope      the scope code
     * @param secondCode the code to translate
     * @return the first code of the first mapping whose second code and scope
     *         equal the arguments, with its trailing blanks; {@link #DEFAULT_TEXT}
     *         when none does, the list cannot be read, or an argument is null
     */
    public static native String findFirstCode(String scope, String secondCode);

    /**
     * Translates a first code into its second code within a scope.
     *
     * @param scope     the scope code
     * @param firstCode the code to translate
     * @return the second code of the first mapping whose first code and scope
     *         equal the arguments, with its trailing blanks; {@link #DEFAULT_TEXT}
     *         when none does, the list cannot be read, or an argument is null
     */
    public static native String findSecondCode(String scope, String firstCode);

    /**
     * Lists the second codes of a scope.
     *
     * @param scope the scope code
     * @return the second code of every mapping in the scope, in list order,
     *         repeats kept, each with its trailing blanks; null when the scope
     *         has none, the list cannot be read, or the argument is null. Never
     *         an empty array.
     */
    public static native String[] listSecondCodes(String scope);

    /**
     * Lists the first codes of a scope.
     *
     * @param scope the scope code
     * @return the first code of every mapping in the scope, as
     *         {@link #listSecondCodes} does
     */
    public static native String[] listFirstCodes(String scope);

    /**
     * The strings of a listing, made for the native listings: in Java they
     * take a fraction of the time that one JNI call per string takes.
     * {@code codes} holds {@code count} codes of {@code CODE_WIDTH} bytes,
     * as the records hold them. When {@code decoded} is null, every code is
     * eight ASCII bytes, none zero, and its string is those bytes. Otherwise
     * a tag per code follows the codes: a tag of zero or more says the
     * code's text is ASCII and that many bytes short of the width, its
     * bytes the text; a negative tag says the code's chars are the next slot
     * of {@code decoded}: its length in chars, then its chars,
     * {@code CODE_WIDTH + 1} in all.
     */
    @SuppressWarnings("deprecation") // the constructor that copies Latin-1 bytes as they stand, no charset looked up
    private static String[] codeStrings(byte[] codes, char[] decoded, int count) {
        String[] strings = new String[count];
        if (decoded == null) { // the usual listing: no test per code, a length the compiler knows, no loop per copy
            for (int index = 0, offset = 0; index < count; index++, offset += CODE_WIDTH) {
                strings[index] = new String(codes, 0, offset, CODE_WIDTH);
            }
            return strings;
        }
        int decodedSlot = 0;
        for (int index = 0, offset = 0, tag = count * CODE_WIDTH; index < count;
                index++, offset += CODE_WIDTH, tag++) {
            int shortOfWidth = codes[tag];
            if (shortOfWidth == 0) { // as above
                strings[index] = new String(codes, 0, offset, CODE_WIDTH);
            } else if (shortOfWidth > 0) {
                strings[index] = new String(codes, 0, offset, CODE_WIDTH - shortOfWidth);
            } else {
                strings[index] = new String(decoded, decodedSlot + 1, decoded[decodedSlot]);
                decodedSlot += CODE_WIDTH + 1;
            }
        }
        return strings;
    }

    /**
     * Resolves a name and an identifier to a directory entry.
     *
     * <p>An entry matches when the name equals its override name, or its
     * override name is blank and the name equals its entry name (both fields
     * read as {@link #FIELD_DELIMITERS} describes); and the identifier equals its
     * override identifier, or that is blank and the identifier equals its entry
     * identifier. An entry of kind 6 matches by identifier alone, against its
     * kind-6 identifier, or its entry identifier when that is blank. The first
     * entry that matches decides.
     *
     * @param name the name
     * @param id   the identifier
     * @return two elements, never null:
     *         <table>
     *         <caption>Answers</caption>
     *         <tr><th>Outcome</th><th>[0]</th><th>[1]</th></tr>
     *         <tr><td>an entry matched</td><td>its name text, up to 255 bytes and
     *         possibly longer than {@value #NAME_WIDTH}</td><td>its entry identifier</td></tr>
     *         <tr><td>a kind-6 entry matched</td><td>{@link #DEFAULT_TEXT}</td>
     *         <td>its entry identifier</td></tr>
     *         <tr><td>nothing matched, {@code id} is the directory client's current
     *         identifier</td><td>{@link #DEFAULT_TEXT}</td><td>{@link #DEFAULT_TEXT}</td></tr>
     *         <tr><td>nothing matched, any other {@code id}, also when the client
     *         cannot tell its current identifier</td><td>{@link #NO_MATCH_TEXT}</td>
     *         <td>{@link #NO_MATCH_TEXT}</td></tr>
     *         <tr><td>the entry list cannot be read, or an argument is null</td>
     *         <td>{@link #DEFAULT_TEXT}</td><td>{@link #DEFAULT_TEXT}</td></tr>
     *         </table>
     */
    public static native String[] resolveEntry(String name, String id);
}
