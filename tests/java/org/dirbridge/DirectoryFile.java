package org.dirbridge;

import java.io.IOException;
import java.io.UncheckedIOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.nio.file.StandardCopyOption;

/**
 * The directory file the stand-in client serves, rewritten by each test. It
 * is replaced whole (written aside, then renamed), so the stand-in always
 * reads a complete file and sees that it changed.
 */
final class DirectoryFile {

    static final Path PATH = Paths.get(System.getProperty("dirbridge.test.directory"));

    private DirectoryFile() {
    }

    /** The directory file in a client style. */
    static void write(ClientStyle style, String json) {
        write(style.applyTo(json));
    }

    static void write(String json) {
        try {
            Files.createDirectories(PATH.getParent());
            Path aside = Files.createTempFile(PATH.getParent(), "directory", ".json");
            Files.write(aside, json.getBytes(StandardCharsets.UTF_8));
            Files.move(aside, PATH, StandardCopyOption.REPLACE_EXISTING, StandardCopyOption.ATOMIC_MOVE);
        } catch (IOException e) {
            throw new UncheckedIOException(e);
        }
    }

    /** A directory file with these mapping records and nothing else. */
    static void writeMappings(ClientStyle style, String... records) {
        write(style, "{\"mappingList\": {\"records\": [" + String.join(",", records) + "]}}");
    }

    /** A mapping record of three fields, each a text or a {"hex": ...} object. */
    static String mapping(String firstCode, String secondCode, String scopeCode) {
        return "{\"firstCode\": " + field(firstCode) + ", \"secondCode\": " + field(secondCode)
                + ", \"scopeCode\": " + field(scopeCode) + "}";
    }

    /** Exact bytes, given as hex pairs, zero-filled to the field's width. */
    static String hex(String pairs) {
        return "{\"hex\": \"" + pairs + "\"}";
    }

    /** A text as a JSON string; a {"hex": ...} object as it stands. */
    static String field(String value) {
        if (value.startsWith("{")) {
            return value;
        }
        StringBuilder json = new StringBuilder("\"");
        for (char c : value.toCharArray()) {
            if (c == '"' || c == '\\') {
                json.append('\\').append(c);
            } else if (c < 0x20) {
                json.append(String.format("\\u%04x", (int) c));
            } else {
                json.append(c);
            }
        }
        return json.append('"').toString();
    }
}
