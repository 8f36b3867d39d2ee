import java.io.ByteArrayInputStream;
import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.io.OutputStream;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.nio.file.StandardCopyOption;
import java.time.LocalDateTime;
import java.time.ZoneOffset;
import java.util.ArrayList;
import java.util.Comparator;
import java.util.List;
import java.util.Map;
import java.util.TreeMap;
import java.util.jar.Attributes;
import java.util.jar.Manifest;
import java.util.stream.Stream;
import java.util.zip.CRC32;
import java.util.zip.Deflater;
import java.util.zip.ZipEntry;
import java.util.zip.ZipOutputStream;

/**
 * Writes a zip file or a jar whose bytes depend only on what goes in: the
 * entries sorted by name, folder by folder as GNU tar's --sort=name sorts
 * them (a jar's META-INF/ and META-INF/MANIFEST.MF first, as jar readers
 * expect), every parent folder an entry of its own, one time on
 * every entry, no owner, no file mode, no extra field, and the jar's manifest
 * rewritten as java.util.jar writes it. The build's jars and the Windows
 * release archive are written with it; a build tool, run by the build's JDK.
 *
 * <pre>
 * java -cp DIR ReproducibleArchive (--time SECONDS | --time-file FILE) --output FILE
 *     [--manifest FILE | --plain-manifest] [--file NAME=PATH]... [--tree PREFIX=DIR]...
 * </pre>
 *
 * SECONDS since 1970 (UTC) is stored as the entries' date and time; a
 * --time-file holds it. --manifest makes a jar with that manifest,
 * --plain-manifest one with "Manifest-Version: 1.0" alone. --file adds the
 * file PATH as the entry NAME; --tree adds every file under DIR as
 * PREFIX/relative path (at the top when PREFIX is empty). Exit status 0, or 1
 * with one line on standard error, 2 for a wrong command line.
 */
public final class ReproducibleArchive {

    private static final String MANIFEST_NAME = "META-INF/MANIFEST.MF";

    /** Names compared part by part: a folder's entries follow it, before any name that merely starts alike. */
    private static final Comparator<String> TREE_ORDER = Comparator.comparing(name -> name.replace('/', '\u0001'));

    private ReproducibleArchive() {
    }

    public static void main(String[] args) {
        try {
            run(args);
        } catch (IllegalArgumentException e) {
            System.err.println("ReproducibleArchive: " + e.getMessage());
            System.exit(2);
        } catch (IOException e) {
            System.err.println("ReproducibleArchive: " + e);
            System.exit(1);
        }
    }

    private static void run(String[] args) throws IOException {
        Long seconds = null;
        Path output = null;
        Path manifest = null;
        boolean jar = false;
        // name -> file; null for a folder
        TreeMap<String, Path> entries = new TreeMap<>(TREE_ORDER);
        for (int i = 0; i < args.length; ++i) {
            String option = args[i];
            if (i + 1 >= args.length && !option.equals("--plain-manifest")) {
                throw new IllegalArgumentException(option + " needs a value");
            }
            switch (option) {
                case "--time":
                    seconds = Long.valueOf(args[++i]);
                    break;
                case "--time-file":
                    seconds = Long.valueOf(new String(Files.readAllBytes(Paths.get(args[++i])),
                            StandardCharsets.US_ASCII).trim());
                    break;
                case "--output":
                    output = Paths.get(args[++i]);
                    break;
                case "--manifest":
                    manifest = Paths.get(args[++i]);
                    jar = true;
                    break;
                case "--plain-manifest":
                    jar = true;
                    break;
                case "--file": {
                    String[] pair = pair(args[++i]);
                    add(entries, pair[0], Paths.get(pair[1]));
                    break;
                }
                case "--tree": {
                    String[] pair = pair(args[++i]);
                    addTree(entries, pair[0], Paths.get(pair[1]));
                    break;
                }
                default:
                    throw new IllegalArgumentException("unknown option " + option);
            }
        }
        if (seconds == null || output == null) {
            throw new IllegalArgumentException("usage: ReproducibleArchive (--time SECONDS | --time-file FILE)"
                    + " --output FILE [--manifest FILE | --plain-manifest] [--file NAME=PATH]... [--tree PREFIX=DIR]...");
        }
        if (jar && entries.containsKey(MANIFEST_NAME)) {
            throw new IllegalArgumentException(MANIFEST_NAME + " is written from --manifest, not added");
        }
        LocalDateTime time = LocalDateTime.ofEpochSecond(seconds, 0, ZoneOffset.UTC);
        Path partial = output.resolveSibling(output.getFileName() + ".partial");
        try (OutputStream file = Files.newOutputStream(partial);
             ZipOutputStream zip = new ZipOutputStream(file, StandardCharsets.UTF_8)) {
            zip.setLevel(Deflater.BEST_COMPRESSION);
            if (jar) {
                entries.remove("META-INF/");
                writeFolder(zip, "META-INF/", time);
                writeFile(zip, MANIFEST_NAME, manifestBytes(manifest), time);
            }
            for (Map.Entry<String, Path> entry : entries.entrySet()) {
                if (entry.getValue() == null) {
                    writeFolder(zip, entry.getKey(), time);
                } else {
                    writeFile(zip, entry.getKey(), Files.readAllBytes(entry.getValue()), time);
                }
            }
        }
        Files.move(partial, output, StandardCopyOption.REPLACE_EXISTING, StandardCopyOption.ATOMIC_MOVE);
    }

    private static String[] pair(String argument) {
        int equals = argument.indexOf('=');
        if (equals < 0) {
            throw new IllegalArgumentException("'" + argument + "' is not NAME=PATH");
        }
        return new String[] {argument.substring(0, equals), argument.substring(equals + 1)};
    }

    /** The file as the entry `name`, with an entry for each folder above it. */
    private static void add(TreeMap<String, Path> entries, String name, Path file) {
        if (name.isEmpty() || name.startsWith("/") || name.endsWith("/") || name.contains("\\")) {
            throw new IllegalArgumentException("'" + name + "' is not an entry name");
        }
        if (entries.put(name, file) != null) {
            throw new IllegalArgumentException("two entries named " + name);
        }
        addFolders(entries, name);
    }

    /** An entry for each folder above `name` (a file's or a folder's, which ends in '/'). */
    private static void addFolders(TreeMap<String, Path> entries, String name) {
        for (int slash = name.indexOf('/'); slash >= 0 && slash < name.length() - 1;
                slash = name.indexOf('/', slash + 1)) {
            entries.put(name.substring(0, slash + 1), null);
        }
    }

    private static void addTree(TreeMap<String, Path> entries, String prefix, Path folder) throws IOException {
        if (!Files.isDirectory(folder)) {
            throw new IllegalArgumentException(folder + " is not a folder");
        }
        String base = prefix.isEmpty() ? "" : prefix + "/";
        if (!base.isEmpty()) {
            entries.put(base, null);
            addFolders(entries, base);
        }
        List<Path> paths = new ArrayList<>();
        try (Stream<Path> walk = Files.walk(folder)) {
            walk.forEach(paths::add);
        }
        for (Path path : paths) {
            if (path.equals(folder)) {
                continue;
            }
            StringBuilder name = new StringBuilder(base);
            for (Path part : folder.relativize(path)) {
                if (name.length() > base.length()) {
                    name.append('/');
                }
                name.append(part);
            }
            if (Files.isDirectory(path)) {
                entries.put(name + "/", null);
            } else if (Files.isRegularFile(path)) {
                add(entries, name.toString(), path);
            } else {
                throw new IllegalArgumentException(path + " is neither a file nor a folder");
            }
        }
    }

    /** The manifest as java.util.jar writes it: Manifest-Version first, CR LF, lines folded at 72 bytes. */
    private static byte[] manifestBytes(Path template) throws IOException {
        Manifest written = new Manifest();
        Attributes main = written.getMainAttributes();
        main.put(Attributes.Name.MANIFEST_VERSION, "1.0");
        if (template != null) {
            byte[] text = Files.readAllBytes(template);
            Manifest read = new Manifest(new ByteArrayInputStream(text));
            for (Map.Entry<Object, Object> attribute : read.getMainAttributes().entrySet()) {
                main.put(attribute.getKey(), attribute.getValue());
            }
            if (!read.getEntries().isEmpty()) {
                throw new IllegalArgumentException(template + " has sections: only main attributes are written");
            }
        }
        ByteArrayOutputStream bytes = new ByteArrayOutputStream();
        written.write(bytes);
        return bytes.toByteArray();
    }

    private static ZipEntry entry(String name, LocalDateTime time) {
        ZipEntry entry = new ZipEntry(name);
        entry.setTimeLocal(time);  // the DOS date and time alone, in no time zone: no extended timestamp
        return entry;
    }

    private static void writeFolder(ZipOutputStream zip, String name, LocalDateTime time) throws IOException {
        ZipEntry entry = entry(name, time);
        entry.setMethod(ZipEntry.STORED);
        entry.setSize(0);
        entry.setCompressedSize(0);
        entry.setCrc(0);
        zip.putNextEntry(entry);
        zip.closeEntry();
    }

    private static void writeFile(ZipOutputStream zip, String name, byte[] content, LocalDateTime time)
            throws IOException {
        ZipEntry entry = entry(name, time);
        entry.setMethod(ZipEntry.DEFLATED);
        CRC32 crc = new CRC32();
        crc.update(content);
        entry.setCrc(crc.getValue());
        entry.setSize(content.length);
        zip.putNextEntry(entry);
        zip.write(content);
        zip.closeEntry();
    }
}
