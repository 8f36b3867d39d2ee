package org.dirbridge;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import org.junit.jupiter.api.Test;

/**
 * The suite runs in the VM its build asked for: a 32-bit build's tests in a
 * 32-bit VM, and in the server or the client VM when one is named. Without
 * this a lane could pass in whatever VM happened to be on the path.
 */
class VirtualMachineTest {

    @Test
    void isTheVmTheBuildAskedFor() {
        String dataModel = System.getProperty("dirbridge.test.dataModel");
        if (dataModel != null) {
            assertEquals(dataModel, System.getProperty("sun.arch.data.model"), "bits of the VM");
        }
        String vm = System.getProperty("dirbridge.test.vm", "default");
        String vmName = System.getProperty("java.vm.name");
        switch (vm) {
            case "server":
                assertTrue(vmName.contains("Server VM"), vmName);
                break;
            case "client":
                assertTrue(vmName.contains("Client VM"), vmName);
                break;
            default:
                assertEquals("default", vm, "a VM the test knows");
        }
    }
}
