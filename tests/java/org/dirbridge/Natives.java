package org.dirbridge;

import java.lang.reflect.InvocationTargetException;
import java.lang.reflect.Method;
import java.lang.reflect.Modifier;
import java.util.Arrays;
import java.util.Comparator;
import java.util.List;
import java.util.stream.Collectors;

/**
 * The native methods of {@link DirectoryBridge}, found by reflection, so that
 * a table over them covers every native method the class declares.
 */
final class Natives {

    static final List<Method> ALL = Arrays.stream(DirectoryBridge.class.getDeclaredMethods())
            .filter(method -> Modifier.isNative(method.getModifiers()))
            .sorted(Comparator.comparing(Method::getName))
            .collect(Collectors.toUnmodifiableList());

    private Natives() {
    }

    static Method named(String name) {
        return ALL.stream().filter(method -> method.getName().equals(name)).findFirst()
                .orElseThrow(() -> new IllegalArgumentException("no native method " + name));
    }

    /**
     * The answer of a method that cannot use the directory: an argument is null
     * or the list cannot be read.
     */
    static Object failureAnswer(Method method) {
        switch (method.getName()) {
            case "findFirstCode":
            case "findSecondCode":
                return DirectoryBridge.DEFAULT_TEXT;
            case "listFirstCodes":
            case "listSecondCodes":
                return null;
            case "resolveEntry":
                return new String[] {DirectoryBridge.DEFAULT_TEXT, DirectoryBridge.DEFAULT_TEXT};
            default:
                throw new AssertionError("no failure answer known for " + method);
        }
    }

    /** The method's answer; an exception it raises fails the calling test. */
    static Object call(Method method, Object... arguments) {
        try {
            return method.invoke(null, arguments);
        } catch (IllegalAccessException e) {
            throw new AssertionError(e);
        } catch (InvocationTargetException e) {
            throw new AssertionError(describe(method, arguments) + " threw", e.getCause());
        }
    }

    /** The call as a line of Java, with long arguments shortened. */
    static String describe(Method method, Object... arguments) {
        return method.getName() + Arrays.stream(arguments).map(Natives::describe)
                .collect(Collectors.joining(", ", "(", ")"));
    }

    /** An answer or argument as JSON, so that blanks and odd characters show. */
    static String describe(Object value) {
        if (value instanceof String[]) {
            return DirectoryQuery.json((String[]) value);
        }
        String text = (String) value;
        if (text != null && text.length() > 40) {
            return DirectoryQuery.json(text.substring(0, 12)) + "... (" + text.length() + " characters)";
        }
        return DirectoryQuery.json(text);
    }
}
