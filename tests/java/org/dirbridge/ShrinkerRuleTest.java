package org.dirbridge;

import static org.junit.jupiter.api.Assertions.assertNotNull;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.IOException;
import java.io.InputStream;
import java.lang.reflect.Method;
import java.lang.reflect.Modifier;
import java.nio.charset.StandardCharsets;
import java.util.Arrays;
import java.util.stream.Collectors;
import org.junit.jupiter.api.Test;

/**
 * The jar's rule for ProGuard and R8 keeps every method that the native
 * library reaches by name: a shrunk application that lost one would fail
 * at its first call.
 */
class ShrinkerRuleTest {

    @Test
    void keepsTheNativeMethodsAndEveryPrivateHelperTheLibraryCalls() throws IOException {
        String rule;
        try (InputStream in = DirectoryBridge.class.getResourceAsStream("/META-INF/proguard/dirbridge.pro")) {
            assertNotNull(in, "META-INF/proguard/dirbridge.pro in the jar");
            rule = new String(in.readAllBytes(), StandardCharsets.UTF_8);
        }
        assertTrue(rule.contains("-keep class " + DirectoryBridge.class.getName() + " {"), rule);
        assertTrue(rule.contains("native <methods>;"), rule);
        for (Method method : DirectoryBridge.class.getDeclaredMethods()) {
            int modifiers = method.getModifiers();
            if (Modifier.isPrivate(modifiers) && Modifier.isStatic(modifiers) && !method.isSynthetic()) {
                String parameters = Arrays.stream(method.getParameterTypes()).map(Class::getTypeName)
                        .collect(Collectors.joining(", "));
                String kept = "private static " + method.getReturnType().getTypeName() + " " + method.getName()
                        + "(" + parameters + ");";
                assertTrue(rule.contains(kept), kept + " in " + rule);
            }
        }
    }
}
