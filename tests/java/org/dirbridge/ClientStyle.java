package org.dirbridge;

import java.util.Arrays;
import java.util.List;
import java.util.stream.Collectors;
import java.util.stream.Stream;
import org.junit.jupiter.params.provider.Arguments;

/**
 * The client styles the stand-in takes from its directory file's
 * {@code "clientStyle"}. The tidy client writes returnCode on every call and
 * keeps its records; the untidy one writes returnCode only on failure and
 * hands each record out of one buffer that the list's next call overwrites
 * and its close poisons. The query tables run under both.
 */
enum ClientStyle {
    TIDY,
    UNTIDY;

    /** A directory file's text in this style: the untidy one gains the key at the top. */
    String applyTo(String json) {
        if (this == TIDY) {
            return json;
        }
        int open = json.indexOf('{');
        String rest = json.substring(open + 1);
        return json.substring(0, open + 1) + "\"clientStyle\": \"untidy\"" + (rest.trim().startsWith("}") ? "" : ", ")
                + rest;
    }

    /** Every case of a table once under each style, the style as the first argument. */
    static Stream<Arguments> eachWith(Stream<Arguments> cases) {
        List<Arguments> table = cases.collect(Collectors.toList());
        return Arrays.stream(values()).flatMap(style -> table.stream().map(arguments -> {
            Object[] withStyle = new Object[arguments.get().length + 1];
            withStyle[0] = style;
            System.arraycopy(arguments.get(), 0, withStyle, 1, arguments.get().length);
            return Arguments.of(withStyle);
        }));
    }
}
