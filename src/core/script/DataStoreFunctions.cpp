// The functions of the key-value store ("data." and its older names
// "database."). Writing and reading are quick and let the run slice go on.
#include "script/GeneralFamilies.h"

#include "script/GenericSupport.h"
#include "script/TFDatabase.h"

#include <string>

namespace ov {

namespace {

void FnDataClear(TFuncParams& p)
{
    TFDatabase::Clear();
    SetNone(p);
}

void FnDataWrite(TFuncParams& p)
{
    SetNone(p);
    const std::string key = p.TextUtf8(0);
    const bool number = ArgumentCode(*p.Args[1]) == acNumber;
    const std::string text = number ? std::string() : p.TextUtf8(1);
    // A line holds one entry: what would split it or move its "=" cannot be
    // read back as written.
    if (!TDataStore::KeyReadsBack(key) || !TDataStore::TextReadsBack(text))
        return p.Fail("Database key or text not valid: " + key);
    if (number)
        TFDatabase::WriteNumber(key, p.Number(1));
    else
        TFDatabase::WriteString(key, text);
}

void FnDataRead(TFuncParams& p)
{
    const std::string key = p.TextUtf8(0);
    std::string text;
    double number = 0.0;
    switch (TFDatabase::Read(key, text, number)) {
    case TDataStore::rkNumber:
        p.Result->SetNumber(number);
        return;
    case TDataStore::rkText:
        p.Result->SetTextUtf8(text);
        return;
    default:
        p.Fail("Database cannot find key: " + key);
    }
}

void FnDataContains(TFuncParams& p)
{
    SetBool(p, TFDatabase::Contains(p.TextUtf8(0)));
}

void FnDataOpen(TFuncParams& p)
{
    SetBool(p, TFDatabase::Open(ScriptPath(p.TextUtf8(0))));
}

void FnDataSave(TFuncParams& p)
{
    SetBool(p, TFDatabase::Save(ScriptPath(p.TextUtf8(0))));
}

const TBuiltinRow kDataStoreRows[] = {
    {"data.clear", FnDataClear, ""},
    {"data.write|database.write", FnDataWrite, "sn|ss", nullptr, bcNone, true},
    {"data.read|database.read", FnDataRead, "s", nullptr, bcNone, true},
    {"data.contains", FnDataContains, "s"},
    {"data.open", FnDataOpen, "s", nullptr, bcFiles},
    {"data.save", FnDataSave, "s", nullptr, bcFiles},
};

} // namespace

const TBuiltinFamily kDataStoreFunctions{"data store", bsFamily, kDataStoreRows};

} // namespace ov
