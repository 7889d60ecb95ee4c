/*
 * Copies each row transfer that qv::rows reports into the live WriteLog, which passes itself as
 * the observer's context and takes the observer away in its destructor.
 */
#include "database/tables/row_support.h"
#include "table_fixture.h"

namespace qv::tabletest {

namespace {
void record(const char* table, const VARIANT& values, void* context) {
    auto* log = static_cast<WriteLog*>(context);
    WriteLog::Write write;
    write.table = table;
    const std::vector<VARIANT>& data = values.parray->data;
    // Names and values alternate; an unpaired last element is left out.
    for (std::size_t i = 0; i + 1 < data.size(); i += 2)
        write.pairs.emplace_back(data[i].bstrVal.str(), data[i + 1]);
    log->writes.push_back(std::move(write));
}
}  // namespace

WriteLog::WriteLog() { qv::rows::setWriteObserver(record, this); }
WriteLog::~WriteLog() { qv::rows::setWriteObserver(nullptr, nullptr); }

}  // namespace qv::tabletest
