package org.dirbridge;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNotNull;
import static org.junit.jupiter.api.Assertions.assertTrue;

import org.junit.jupiter.api.Test;

/**
 * The suite runs in the VM its build asked for: a VM of the build's bits, and
 * of the kind the build names: the server or the client VM where a 32-bit
 * build names one, the server VM in a 64-bit build (the only kind a 64-bit
 * JDK has). Without this a lane could pass in whatever VM happened to be on
 * the path.
 */
class VirtualMachineTest {

    @Test
    void isTheVmTheBuildAskedFor() {
        String dataModel = System.getProperty("dirbridge.test.dataModel");
        assertNotNull(dataModel, "the build names the bits of its VM");
        assertEquals(dataModel, System.getProperty("sun.arch.data.model"), "bits of the VM");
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
