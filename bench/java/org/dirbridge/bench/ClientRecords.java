package org.dirbridge.bench;

import java.nio.charset.StandardCharsets;
import java.util.Arrays;

/**
 * What the bench's Java peers (JNA, FFM) know of the directory client: its
 * answer texts, the status block, the two record layouts, and keys made from
 * arguments. One place for the peers, written from the client's description.
 */
final class ClientRecords {

    static final String DEFAULT_TEXT = "?";
    static final String NO_MATCH_TEXT = "<no match>";
    static final int CODE_WIDTH = 8;
    static final int NAME_WIDTH = 21;
    static final int NEEDS_INITIALIZE = -1445;

    static final int STATUS_SIZE = 136;
    static final int RETURN_CODE = 12;
    static final int CURRENT_ID_SIZE = 12;

    static final int FIRST_CODE = 0;
    static final int SECOND_CODE = 8;
    static final int SCOPE_CODE = 36;
    static final int MAPPING_RECORD_SIZE = 44;

    static final int ENTRY_ID = 0;
    static final int ENTRY_KIND = 74;
    static final int ENTRY_NAME = 86;
    static final int NAME_TEXT_MAX = 255;
    static final int KIND6_ID = 451;
    static final int OVERRIDE_NAME = 474;
    static final int OVERRIDE_ID = 495;
    static final int ENTRY_RECORD_SIZE = 503;

    /** As wide as a name. */
    static final byte[] BLANKS = "                     ".getBytes(StandardCharsets.US_ASCII);

    private ClientRecords() {
    }

    /** The argument's UTF-8 bytes, cut at the width and blank-filled to it. */
    static byte[] key(String argument, int width) {
        byte[] bytes = argument.getBytes(StandardCharsets.UTF_8);
        byte[] key = Arrays.copyOf(BLANKS, width);
        System.arraycopy(bytes, 0, key, 0, Math.min(bytes.length, width));
        return key;
    }

    /** A name field's delimiters, blank and comma. */
    static boolean isDelimiter(byte b) {
        return b == ' ' || b == ',';
    }
}
