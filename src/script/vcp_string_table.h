// The strings of a code file's pool, numbered from 0 in pool order. Each stored byte is the
// character plus the string-pool key; a stored key ends a string.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class VCPStringTable {
  public:
    virtual ~VCPStringTable() = default;

    void Clear() { strings_.clear(); }
    // Splits the pool with the current VCPStringKey. Bytes behind the last key form one more
    // string when there are any.
    void Parse(const std::uint8_t* pool, std::size_t size);
    // The string of that number, or "" when there is none (a negative index included).
    const std::string& Get(std::int32_t index) const;
    std::size_t Count() const { return strings_.size(); }

  private:
    std::vector<std::string> strings_;
};
