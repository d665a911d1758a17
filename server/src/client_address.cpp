/*
 * Parses addresses and address blocks into one 16-byte form and uses them to decide which client a
 * request is counted and logged under. Blocks compare bit by bit against that form, so IPv4 and
 * IPv6 share the same matching code. ClientAddress::of starts at the connected peer and follows
 * the forwarded list only as long as each hop lies in a trusted block.
 */
#include "client_address.h"

#include <arpa/inet.h>

#include <algorithm>
#include <charconv>

namespace {

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

}  // namespace

std::optional<IpAddress> IpAddress::parse(std::string_view text) {
    const std::string copy(text);
    IpAddress address;
    in_addr v4{};
    if (::inet_pton(AF_INET, copy.c_str(), &v4) == 1) {
        address.bytes[10] = 0xff;
        address.bytes[11] = 0xff;
        const auto* raw = reinterpret_cast<const std::uint8_t*>(&v4.s_addr);
        std::copy(raw, raw + 4, address.bytes.begin() + 12);
        return address;
    }
    if (::inet_pton(AF_INET6, copy.c_str(), address.bytes.data()) == 1) return address;
    return std::nullopt;
}

bool IpAddress::is_v4() const {
    for (std::size_t i = 0; i < 10; ++i) {
        if (bytes[i] != 0) return false;
    }
    return bytes[10] == 0xff && bytes[11] == 0xff;
}

std::string IpAddress::to_string() const {
    char text[INET6_ADDRSTRLEN] = {};
    if (is_v4()) {
        ::inet_ntop(AF_INET, bytes.data() + 12, text, sizeof text);
    } else {
        ::inet_ntop(AF_INET6, bytes.data(), text, sizeof text);
    }
    return text;
}

std::string counting_key(std::string_view address) {
    auto parsed = IpAddress::parse(address);
    if (!parsed) return std::string(address);
    if (parsed->is_v4()) return parsed->to_string();
    // Clearing the lower eight bytes gives neighbours in one /64 the same key:
    // 2001:db8:1:2:3:4:5:6 becomes "2001:db8:1:2::/64".
    std::fill(parsed->bytes.begin() + 8, parsed->bytes.end(), 0);
    return parsed->to_string() + "/64";
}

std::optional<Cidr> Cidr::parse(std::string_view text) {
    const auto slash = text.find('/');
    const auto address = IpAddress::parse(text.substr(0, slash));
    if (!address) return std::nullopt;
    const bool v4 = text.substr(0, slash).find(':') == std::string_view::npos;
    const int width = v4 ? 32 : 128;
    int bits = width;
    if (slash != std::string_view::npos) {
        const std::string_view digits = text.substr(slash + 1);
        const auto [end, failure] = std::from_chars(digits.data(), digits.data() + digits.size(), bits);
        if (digits.empty() || failure != std::errc() || end != digits.data() + digits.size() || bits < 0 ||
            bits > width) {
            return std::nullopt;
        }
    }
    Cidr cidr;
    cidr.network_ = *address;
    cidr.prefix_bits_ = v4 ? bits + 96 : bits;
    return cidr;
}

bool Cidr::contains(const IpAddress& address) const {
    for (int bit = 0; bit < prefix_bits_; ++bit) {
        const int byte = bit / 8;
        // Bits count from the most significant: bit 9 is byte 1 with mask 0x40.
        const int mask = 0x80 >> (bit % 8);
        if ((address.bytes[byte] & mask) != (network_.bytes[byte] & mask)) return false;
    }
    return true;
}

bool ClientAddress::is_trusted(const IpAddress& address) const {
    for (const Cidr& cidr : trusted_) {
        if (cidr.contains(address)) return true;
    }
    return false;
}

std::string ClientAddress::of(const std::string& peer, std::string_view forwarded_for) const {
    const auto peer_address = IpAddress::parse(peer);
    if (!peer_address) return peer;
    // A peer outside the trusted blocks could have written any header, so the header is not read
    // at all.
    if (!is_trusted(*peer_address)) return peer_address->to_string();
    // Each trusted hop appended the address it saw; walk back from the nearest.
    std::string client = peer_address->to_string();
    while (!forwarded_for.empty()) {
        const auto comma = forwarded_for.rfind(',');
        const std::string_view entry =
            trimmed(comma == std::string_view::npos ? forwarded_for : forwarded_for.substr(comma + 1));
        forwarded_for = comma == std::string_view::npos ? std::string_view() : forwarded_for.substr(0, comma);
        const auto address = IpAddress::parse(entry);
        // A hop we trust wrote something that is no address: the nearest one known is the best.
        if (!address) break;
        client = address->to_string();
        if (!is_trusted(*address)) break;
    }
    return client;
}
