/*
 * Table-driven checks of how a request's client is named and counted. Peer and X-Forwarded-For
 * strings go through a ClientAddress built from trusted blocks, and the address it answers is
 * compared with the expected one. The block matching behind that trust is then tested alone, with
 * Cidr and IpAddress. Last comes counting_key, which must give the same key for different
 * spellings of one address.
 */
#include "client_address.h"

#include <gtest/gtest.h>

namespace {

// An empty forwarded_for stands for a request without the header; client is the answer expected.
struct AddressCase {
    const char* name;
    std::string peer;
    std::string forwarded_for;
    std::string client;
};

// Each block must parse, since the result is dereferenced unchecked. A bare address such as
// 2001:db8::1 counts as a block of one.
ClientAddress with_trusted(const std::vector<std::string>& blocks) {
    std::vector<Cidr> trusted;
    for (const std::string& block : blocks) trusted.push_back(*Cidr::parse(block));
    return ClientAddress(trusted);
}

}  // namespace

// HAProxy on 10.0.0.0/8 and a front proxy at 2001:db8::1 are trusted.
TEST(ClientAddress, ForwardedForCountsOnlyFromTrustedPeers) {
    const ClientAddress resolver = with_trusted({"10.0.0.0/8", "2001:db8::1"});
    const std::vector<AddressCase> cases{
        {"untrusted peer, no header", "198.51.100.7", "", "198.51.100.7"},
        {"untrusted peer forging the header", "198.51.100.7", "203.0.113.9", "198.51.100.7"},
        {"trusted peer, no header", "10.0.0.5", "", "10.0.0.5"},
        {"trusted peer, one hop", "10.0.0.5", "203.0.113.9", "203.0.113.9"},
        {"a forged entry left of the real one", "10.0.0.5", "1.2.3.4, 203.0.113.9", "203.0.113.9"},
        {"chained trusted proxies", "10.0.0.5", "203.0.113.9, 2001:db8::1, 10.1.2.3", "203.0.113.9"},
        {"a client claiming to be a trusted proxy", "10.0.0.5", "10.9.9.9", "10.9.9.9"},
        {"garbage from the client, left of the real address", "10.0.0.5", "<script>, 203.0.113.9", "203.0.113.9"},
        {"garbage where the nearest hop wrote", "10.0.0.5", "203.0.113.9, not-an-address", "10.0.0.5"},
        {"an address with a port is not an address", "10.0.0.5", "203.0.113.9:4711", "10.0.0.5"},
        {"spaces and tabs around entries", "10.0.0.5", " 203.0.113.9 ,\t10.0.0.6 ", "203.0.113.9"},
        {"IPv6 client through a trusted proxy", "2001:db8::1", "2001:db8:ffff::42", "2001:db8:ffff::42"},
        {"IPv4 peer in its mapped IPv6 form", "::ffff:10.0.0.5", "203.0.113.9", "203.0.113.9"},
        {"an empty header", "10.0.0.5", " , ", "10.0.0.5"},
        {"a peer that is no address", "unix", "203.0.113.9", "unix"},
    };
    for (const AddressCase& c : cases) {
        EXPECT_EQ(resolver.of(c.peer, c.forwarded_for), c.client) << c.name;
    }
    EXPECT_EQ(with_trusted({}).of("10.0.0.5", "203.0.113.9"), "10.0.0.5") << "nothing trusted";
}

TEST(ClientAddress, CidrBlocks) {
    struct Case {
        std::string block;
        std::string address;
        bool contained;
    };
    const std::vector<Case> cases{
        {"10.0.0.0/8", "10.255.0.1", true},   {"10.0.0.0/8", "11.0.0.1", false},
        {"192.168.1.0/24", "192.168.1.9", true}, {"192.168.1.0/24", "192.168.2.9", false},
        {"192.168.1.7/32", "192.168.1.7", true}, {"192.168.1.7", "192.168.1.8", false},
        {"0.0.0.0/0", "203.0.113.9", true},     {"0.0.0.0/0", "2001:db8::1", false},
        {"2001:db8::/32", "2001:db8:1::5", true}, {"2001:db8::/32", "2001:db9::5", false},
        {"::/0", "2001:db8::1", true},          {"10.0.0.0/9", "10.128.0.1", false},
    };
    for (const Case& c : cases) {
        const auto block = Cidr::parse(c.block);
        // Stops the test before a failed parse is dereferenced below.
        ASSERT_TRUE(block) << c.block;
        EXPECT_EQ(block->contains(*IpAddress::parse(c.address)), c.contained) << c.block << " " << c.address;
    }
    for (const char* bad : {"", "10.0.0.0/", "10.0.0.0/33", "2001:db8::/129", "10.0.0.0/-1", "10.0.0.0/8x",
                            "example.org", "10.0.0/8", "[::1]/128", "10.0.0.1:80"}) {
        EXPECT_FALSE(Cidr::parse(bad)) << bad;
    }
}

// One client is counted under one key however its address is written; an IPv6 client by its /64.
TEST(CountingKey, OneKeyPerClientWhateverTheSpelling) {
    struct Case {
        const char* address;
        const char* key;
    };
    for (const Case& c : std::vector<Case>{
             {"203.0.113.9", "203.0.113.9"},
             {"::ffff:203.0.113.9", "203.0.113.9"},
             {"::FFFF:CB00:7109", "203.0.113.9"},
             {"2001:db8::7", "2001:db8::/64"},
             {"2001:0DB8:0000:0000:0000:0000:0000:0007", "2001:db8::/64"},
             {"2001:db8:0:0:ffff:1:2:3", "2001:db8::/64"},
             {"2001:db8:0:1::7", "2001:db8:0:1::/64"},
             {"not an address", "not an address"},
         }) {
        EXPECT_EQ(counting_key(c.address), c.key) << c.address;
    }
}
