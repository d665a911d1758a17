#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// An IPv4 or IPv6 address; IPv4 is kept as its IPv4-mapped IPv6 form, so one compare fits both.
struct IpAddress {
    std::array<std::uint8_t, 16> bytes{};

    // Plain addresses only ("192.0.2.7", "2001:db8::1"): no port, brackets or zone.
    static std::optional<IpAddress> parse(std::string_view text);
    // Canonical text: dotted IPv4 for IPv4 (mapped or not), RFC 5952's lower-case short IPv6.
    std::string to_string() const;
    bool is_v4() const;
};

// The key one client is counted by (connections, submissions): an address's canonical text,
// and for IPv6 its /64, the block one host or household gets. Text that is no address stays
// as it is.
std::string counting_key(std::string_view address);

// A block of addresses, "10.0.0.0/8" or "2001:db8::/32"; a bare address is a block of one.
class Cidr {
public:
    static std::optional<Cidr> parse(std::string_view text);
    bool contains(const IpAddress& address) const;

private:
    IpAddress network_;
    int prefix_bits_ = 128;  // counted on the 128-bit form
};

// Which address a request came from, for the log and the rate limit. The peer's own address,
// unless the peer is a proxy we trust: then X-Forwarded-For is read from the right, past every
// trusted proxy, to the first address one of them saw. A client cannot forge its way in: what
// it writes itself is left of the first untrusted hop.
class ClientAddress {
public:
    explicit ClientAddress(std::vector<Cidr> trusted) : trusted_(std::move(trusted)) {}

    // `forwarded_for` is every X-Forwarded-For field's value joined with commas ("" when none).
    // The address comes back in canonical text (IpAddress::to_string()).
    std::string of(const std::string& peer, std::string_view forwarded_for) const;

    bool is_trusted(const IpAddress& address) const;

private:

    std::vector<Cidr> trusted_;
};
