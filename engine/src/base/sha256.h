// SHA-256 digests (for the RECORD file of model packages).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace parlune::detail {

std::array<uint8_t, 32> sha256(std::string_view data);
// URL-safe base64 without padding, as package RECORD files write digests.
std::string base64_urlsafe_nopad(const uint8_t* data, size_t size);

}  // namespace parlune::detail
