#include "update/staged_files.h"

#include "files/file_access.h"
#include "files/temp_file.h"
#include "update/manifest_name.h"
#include "update/stale_temp_files.h"

#include "win32/crt.h"
#include "win32/files.h"

#include <algorithm>
#include <charconv>

namespace {

// The fields of a line, the last one the target with a partial's validator.
constexpr std::size_t kFixedFields = 5;

bool ReadNumber(std::string_view text, int& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

// Whether temp is a name that PendingFile makes for target: a temporary file's name in the
// target's folder.
bool IsTempBeside(const std::string& temp, const std::string& target) {
    const std::string folder = FolderOfFile(target);
    const std::string prefix = folder.empty() ? std::string() : folder + "\\";
    return temp.size() > prefix.size() && temp.compare(0, prefix.size(), prefix) == 0 &&
           IsTempFileName(temp.c_str() + prefix.size());
}

std::vector<StagedFile>::iterator FindIn(std::vector<StagedFile>& files, std::string_view target) {
    return std::find_if(files.begin(), files.end(),
                        [&](const StagedFile& file) { return file.strTarget == target; });
}

} // namespace

std::string FormatStagedFile(const StagedFile& file) {
    std::string line(1, file.cKind);
    line.append(";").append(file.strTemp);
    line.append(";").append(std::to_string(file.iSize));
    line.append(";").append(std::to_string(file.iChecksum));
    line.append(";").append(file.strTarget);
    if (file.cKind == 'P') line.append(";").append(file.strValidator);
    line.push_back('\n');
    return line;
}

std::vector<StagedFile> ParseStagedRecord(std::string_view text) {
    std::vector<StagedFile> files;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string_view::npos;
         start = end + 1) {
        std::string_view line = text.substr(start, end - start);
        // Four fields cut off by ";", then the target (and a partial's validator).
        std::string_view fields[kFixedFields];
        std::size_t count = 0;
        for (; count + 1 < kFixedFields; ++count) {
            const std::size_t cut = line.find(';');
            if (cut == std::string_view::npos) break;
            fields[count] = line.substr(0, cut);
            line.remove_prefix(cut + 1);
        }
        fields[count++] = line;
        StagedFile file;
        const char kind = fields[0].size() == 1 ? fields[0][0] : '\0';
        if (count != kFixedFields || (kind != 'V' && kind != 'P' && kind != 'D') ||
            !ReadNumber(fields[2], file.iSize) || !ReadNumber(fields[3], file.iChecksum))
            continue;
        file.cKind = kind;
        file.strTemp = fields[1];
        file.strTarget = fields[4];
        // A manifest name holds no ";": in a partial's line, what follows the next one is the
        // validator.
        const std::size_t cut = file.strTarget.find(';');
        if ((kind == 'P') != (cut != std::string::npos)) continue;
        if (kind == 'P') {
            file.strValidator = file.strTarget.substr(cut + 1);
            file.strTarget.resize(cut);
        }
        if (!IsSafeManifestName(file.strTarget.c_str())) continue;
        if (kind != 'D' && !IsTempBeside(file.strTemp, file.strTarget)) continue;
        const auto earlier = FindIn(files, file.strTarget);
        if (kind == 'D') {
            if (earlier != files.end()) files.erase(earlier);
        } else if (earlier != files.end()) {
            *earlier = file;
        } else {
            files.push_back(file);
        }
    }
    return files;
}

StagedFiles::StagedFiles(std::string recordName) : m_strRecord(std::move(recordName)) {}

StagedFiles::~StagedFiles() {
    CloseRecord();
}

void StagedFiles::Load() {
    char* data = nullptr;
    int size = 0;
    m_files.clear();
    if (!ReadWholeFile(m_strRecord.c_str(), &data, &size)) return;
    m_files = ParseStagedRecord(std::string_view(data, static_cast<std::size_t>(size)));
    delete[] data;
    std::erase_if(m_files,
                  [](const StagedFile& file) { return FileLength(file.strTemp.c_str()) < 0; });
    // The record grows by a line per change: the run's end writes it anew, compact.
    m_bChanged = true;
}

const StagedFile* StagedFiles::Find(std::string_view target) const {
    const auto found = std::find_if(m_files.begin(), m_files.end(), [&](const StagedFile& file) {
        return file.strTarget == target;
    });
    return found == m_files.end() ? nullptr : &*found;
}

void StagedFiles::Put(const StagedFile& file) {
    const auto earlier = FindIn(m_files, file.strTarget);
    if (earlier != m_files.end()) {
        if (earlier->strTemp != file.strTemp) DeleteFileA(earlier->strTemp.c_str());
        *earlier = file;
    } else {
        m_files.push_back(file);
    }
    Append(file);
}

void StagedFiles::Remove(std::string_view target) {
    const auto earlier = FindIn(m_files, target);
    if (earlier == m_files.end()) return;
    StagedFile gone = *earlier;
    DeleteFileA(gone.strTemp.c_str());
    m_files.erase(earlier);
    gone.cKind = 'D';
    gone.strTemp.clear();
    Append(gone);
}

std::vector<StagedFile> StagedFiles::Verified() const {
    std::vector<StagedFile> verified;
    for (const StagedFile& file : m_files)
        if (file.cKind == 'V') verified.push_back(file);
    return verified;
}

std::set<std::string> StagedFiles::Temps() const {
    std::set<std::string> temps;
    for (const StagedFile& file : m_files)
        temps.insert(file.strTemp);
    return temps;
}

void StagedFiles::Clear(const std::vector<StagedFile>& installed) {
    CloseRecord();
    std::set<std::string> gone;
    for (const StagedFile& file : installed)
        gone.insert(file.strTemp);
    for (const StagedFile& file : m_files)
        if (!gone.contains(file.strTemp)) DeleteFileA(file.strTemp.c_str());
    m_files.clear();
    DeleteFileA(m_strRecord.c_str());
    m_bChanged = false;
}

void StagedFiles::Rewrite() {
    CloseRecord();
    if (!m_bChanged) return;
    if (m_files.empty()) {
        DeleteFileA(m_strRecord.c_str());
    } else {
        std::string text;
        for (const StagedFile& file : m_files)
            text += FormatStagedFile(file);
        WriteWholeFile(m_strRecord.c_str(), text.data(), static_cast<int>(text.size()));
    }
    m_bChanged = false;
}

void StagedFiles::Append(const StagedFile& line) {
    m_bChanged = true;
    if (m_fd == -1) m_fd = _open(m_strRecord.c_str(), _O_WRONLY | _O_CREAT | _O_APPEND | _O_BINARY);
    // A record that cannot be written only costs a later run the files it would have kept.
    if (m_fd == -1) return;
    const std::string text = FormatStagedFile(line);
    _write(m_fd, text.data(), static_cast<unsigned>(text.size()));
}

void StagedFiles::CloseRecord() {
    if (m_fd != -1) _close(m_fd);
    m_fd = -1;
}
