package org.dirbridge;

/**
 * Run in a child VM by {@link LibraryLoaderTest}: what an application sees of
 * the loader. Prints whether the library is loaded before anything tried,
 * then the answer of two calls (or each one's error, and every cause under
 * it, a line each), then isLoaded() and loadFailure().
 */
final class LoadAndAnswer {

    private LoadAndAnswer() {
    }

    public static void main(String[] args) {
        System.out.println("isLoaded " + DirectoryBridgeLibrary.isLoaded());
        for (int call = 1; call <= 2; call++) {
            try {
                System.out.println("call " + call + " " + DirectoryQuery.json(DirectoryBridge.findFirstCode("S1", "B7")));
            } catch (LinkageError error) {
                String prefix = "call " + call + " ";
                for (Throwable link = error; link != null; link = link.getCause(), prefix = "call " + call + " cause ") {
                    System.out.println(prefix + link);
                }
            }
        }
        System.out.println("isLoaded " + DirectoryBridgeLibrary.isLoaded());
        System.out.println("loadFailure " + DirectoryBridgeLibrary.loadFailure());
    }
}
