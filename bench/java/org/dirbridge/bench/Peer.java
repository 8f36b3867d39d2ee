package org.dirbridge.bench;

/**
 * The five queries as a peer of the library answers them, for a peer built
 * apart from the bench (the FFM binding, compiled by a newer JDK) and loaded
 * by name.
 */
interface Peer {

    String findFirstCode(String scope, String secondCode);

    String findSecondCode(String scope, String firstCode);

    String[] listFirstCodes(String scope);

    String[] listSecondCodes(String scope);

    String[] resolveEntry(String name, String id);
}
