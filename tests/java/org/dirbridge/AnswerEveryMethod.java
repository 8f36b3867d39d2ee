package org.dirbridge;

import java.lang.reflect.Method;
import java.util.Arrays;

/**
 * Run in a child VM by {@link DirectoryFileErrorTest}: calls every native
 * method once and prints each answer as JSON, then the returnCode of opening
 * the entry list directly, so that the parent sees this VM's whole output.
 */
final class AnswerEveryMethod {

    private static final String ARGUMENT = "S1";

    private AnswerEveryMethod() {
    }

    public static void main(String[] args) {
        for (Method method : Natives.ALL) {
            Object[] arguments = new Object[method.getParameterCount()];
            Arrays.fill(arguments, ARGUMENT);
            System.out.println(method.getName() + " " + Natives.describe(Natives.call(method, arguments)));
        }
        System.out.println("entryListOpenReturnCode " + StandInProbe.entryListOpenReturnCode());
    }
}
