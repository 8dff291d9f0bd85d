/*
 * Cuts items off the front of the text, comma by comma, until nothing is left.
 */
#include "update/build_setting_list.h"

std::vector<std::string> SplitBuildSettingList(std::string_view text) {
    std::vector<std::string> items;
    while (!text.empty()) {
        const std::size_t comma = text.find(',');
        const std::string_view item = text.substr(0, comma);
        if (!item.empty()) items.emplace_back(item);
        // For "a,,b" this leaves ",b", then "b", then nothing.
        text.remove_prefix(comma == std::string_view::npos ? text.size() : comma + 1);
    }
    return items;
}
