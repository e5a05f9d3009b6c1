// The converter library linker: the built-in library, loading converter libraries by name,
// reference counts, the refusals of the load policy and the lifetime of loaded code.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "EncodingConverter.h"
#include "NlsTestSupport.h"
#include "TDLLLinker.h"
#include "TEncodingRegistry.h"
#include "nlsenc.h"

using namespace nlstest;

namespace {

const char kPluginName[] = "nlstestconv";
// A record names the source, the target, the library and the factory symbol inside it, and ends
// with a number sign.
const char kPluginRecord[] =
    "x-test-upper ISO-10646-UCS-2 nlstestconv NewTestUpperToUnicodeConverter #\n";

/* Copies the built test library into `directory` under the file name of `name`. */
std::string installPlugin(const std::string& directory, const std::string& name)
{
    // The linker adds the prefix and suffix itself, so nlstestconv in a record stands for
    // libnlstestconv30.so. The directory must end with a slash.
    std::string target = directory + "lib" + name + "30.so";
    std::filesystem::copy_file(NLS_TEST_PLUGIN_PATH, target,
                               std::filesystem::copy_options::overwrite_existing);
    // The copy takes over the mode of the built file. A group-writable one would be refused by the
    // load policy, so the mode is set here.
    chmod(target.c_str(), 0644);
    return target;
}

bool loadedNow(const std::string& file)
{
    // RTLD_NOLOAD gives a handle only if the file is already loaded. That handle counts as a
    // reference, so it must be closed again or this check would itself keep the library in memory.
    void* handle = dlopen(file.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (!handle)
        return false;
    dlclose(handle);
    return true;
}

class Linker : public NlsTest {
protected:
    // Looked up at every call, so that no test holds on to a linker across a reinitialisation.
    TDLLLinker& linker() { return *EncodingConverter::getEncodingRegistry()->Linker(); }

    Converted upper(const std::string& text)
    {
        return convertBuffer("x-test-upper", "ISO-10646-UCS-2", text);
    }

    // The record may name other symbols or libraries than the installed one. The path is kept in
    // fPlugin for loadedNow and for changes to the file.
    void usePlugin(const std::string& name, const std::string& record)
    {
        fPlugin = installPlugin(converterDirectory(), name);
        reinitializeWith("encreg.txt", record);
    }

    std::string fPlugin;
};

}  // namespace

TEST_F(Linker, BuiltInSymbols)
{
    NLS_Library* builtIn = nullptr;
    // The registry's own table answers only the exact spelling, and caches it.
    EXPECT_NE(linker().NLS_FindSymbolInLibrary("@@staticconvertersINTERNAL@@",
                                               "NewUTF8ToUnicodeEncodingConverter", &builtIn),
              nullptr);
    ASSERT_NE(builtIn, nullptr);
    // The built-in library has no handle because its code is part of the program and was not
    // opened with dlopen.
    EXPECT_EQ(builtIn->handle, nullptr);
    EXPECT_EQ(builtIn->symbolCache->count(), 1);
    EXPECT_NE(linker().NLS_FindSymbolInLibrary("@@staticconvertersINTERNAL@@",
                                               "newutf8tounicodeencodingconverter"),
              nullptr);  // now from the cache, which ignores case
    EXPECT_EQ(linker().NLS_FindSymbolInLibrary("@@staticconvertersINTERNAL@@",
                                               "NEWUTF7TOUNICODEENCODINGCONVERTER"),
              nullptr);
    EXPECT_EQ(linker().GetStatus(), -1306);
    // No library was loaded for the unknown symbol.
    EXPECT_EQ(builtIn->next, nullptr);
}

TEST_F(Linker, RegisteredSymbolsAreFoundInAnyCase)
{
    // A working factory is registered under a new name, so a match can only come from this table.
    // Unlike the registry's own table, it is searched without regard to case at the first lookup.
    const NLS_StaticConverterEntry table[] = {
        {"x-mine", "ISO-10646-UCS-2", "MyFactory", TEncodingRegistry::fStaticEntryList[0].function},
        {nullptr, nullptr, nullptr, nullptr},
    };
    NLS_RegisterStaticLibrary(table);
    EXPECT_NE(linker().NLS_FindSymbolInLibrary("@@staticconvertersINTERNAL@@", "MYFACTORY"),
              nullptr);
}

TEST_F(Linker, TheFirstConversionLoadsTheLibrary)
{
    usePlugin(kPluginName, kPluginRecord);
    // Reading the record does not open the library. Later tests rely on this when they change
    // files between initialisation and the first conversion.
    EXPECT_FALSE(loadedNow(fPlugin));
    Converted converted = upper("abc-xyz");
    EXPECT_EQ(converted.status, 1);
    EXPECT_EQ(units(converted.bytes), u"ABC-XYZ");
    EXPECT_TRUE(loadedNow(fPlugin));
    NLS_Library* library = linker().NLS_FindLibrary(kPluginName);
    ASSERT_NE(library, nullptr);
    // The count stands for loads, not for converters, so it is still 1 after the next conversion.
    EXPECT_EQ(library->referenceCount, 1);
    // A second converter of the same library does not load it again.
    EXPECT_EQ(upper("q").status, 1);
    EXPECT_EQ(library->referenceCount, 1);
    // Two-stage routes through the library work as well.
    Converted twoStage = convertBuffer("x-test-upper", "UTF-8", "hi");
    EXPECT_EQ(twoStage.status, 1);
    EXPECT_EQ(twoStage.bytes, "HI");
}

TEST_F(Linker, ReferenceCounts)
{
    usePlugin(kPluginName, kPluginRecord);
    EXPECT_EQ(linker().NLS_LoadLibrary(kPluginName), 1);
    EXPECT_EQ(linker().NLS_LoadLibrary(kPluginName), 1);
    // Two loads need two unloads: the first leaves the code in memory, the second removes it, and
    // a third finds no such library.
    EXPECT_EQ(linker().NLS_FindLibrary(kPluginName)->referenceCount, 2);
    EXPECT_EQ(linker().NLS_UnloadLibrary(kPluginName), 1);
    EXPECT_TRUE(loadedNow(fPlugin));
    EXPECT_EQ(linker().NLS_UnloadLibrary(kPluginName), 1);
    EXPECT_FALSE(loadedNow(fPlugin));
    EXPECT_EQ(linker().NLS_UnloadLibrary(kPluginName), -1300);
}

TEST_F(Linker, MissingFilesAndSymbols)
{
    // The first record names a library that exists but lacks the symbol, the second a library that
    // does not exist. The caller sees -1014 for both; only the linker's status tells them apart,
    // -1306 for the symbol and -1300 for the file.
    usePlugin(kPluginName, "x-test-upper ISO-10646-UCS-2 nlstestconv NoSuchSymbol #\n"
                           "x-other ISO-10646-UCS-2 nosuchlib NewTestUpperToUnicodeConverter #\n");
    testing::internal::CaptureStderr();
    EXPECT_EQ(upper("a").status, -1014);
    EXPECT_EQ(linker().GetStatus(), -1306);
    EXPECT_EQ(convertBuffer("x-other", "ISO-10646-UCS-2", "a").status, -1014);
    EXPECT_EQ(linker().GetStatus(), -1300);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("assert: line "), std::string::npos);
}

TEST_F(Linker, TheDefaultDirectoryIsTheRelativeConv30)
{
    installPlugin(converterDirectory(), "abc");
    writeFile(converterDirectory() + "encreg.txt",
              "x-test-upper ISO-10646-UCS-2 abc NewTestUpperToUnicodeConverter #\n");
    // The library has to be shut down before the directory changes, so that the next
    // initialisation starts from the new working directory.
    NLS_EncTerminate();
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(fData.path().c_str()), 0);
    // No data directory is passed, so conv30 is looked for below the working directory.
    NLS_EncInitialize(nullptr, nullptr);
    // The directory was fixed when the library was initialised: a later change of the
    // working directory does not move it.
    ASSERT_EQ(chdir("/"), 0);
    Converted converted = upper("x");
    EXPECT_EQ(converted.status, 1);
    EXPECT_TRUE(loadedNow(fData.path() + "/conv30/libabc30.so"));
    EXPECT_EQ(std::string(linker().GetDefaultLibraryPath()), fData.path() + "/conv30/");
    // The working directory belongs to the whole process, so it is put back for the tests that
    // follow.
    ASSERT_EQ(chdir(previous), 0);
}

TEST_F(Linker, LibraryNamesThatCouldFormAPathAreRefused)
{
    makeDirectory(converterDirectory() + "sub");
    installPlugin(converterDirectory() + "sub/", "x");
    // The limit lies between these two: 55 letters make a file name of 3 + 55 + 5 = 63 characters
    // and are accepted, 56 make 64 and are refused.
    std::string longName(56, 'n');
    installPlugin(converterDirectory(), longName);
    std::string longestName(55, 'n');
    installPlugin(converterDirectory(), longestName);
    // Every refused name has a real library file behind it, so the refusal comes from the name and
    // not from a missing file.
    usePlugin(".hidden",
              "x-slash ISO-10646-UCS-2 sub/x NewTestUpperToUnicodeConverter #\n"
              "x-long ISO-10646-UCS-2 " + longName + " NewTestUpperToUnicodeConverter #\n"
              "x-longest ISO-10646-UCS-2 " + longestName + " NewTestUpperToUnicodeConverter #\n"
              "x-dot ISO-10646-UCS-2 .hidden NewTestUpperToUnicodeConverter #\n");
    testing::internal::CaptureStderr();
    for (const char* refused : {"x-slash", "x-long", "x-dot"}) {
        EXPECT_EQ(convertBuffer(refused, "ISO-10646-UCS-2", "a").status, -1014) << refused;
        EXPECT_EQ(linker().GetStatus(), -1300) << refused;
    }
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(loadedNow(converterDirectory() + "sub/libx30.so"));
    EXPECT_EQ(convertBuffer("x-longest", "ISO-10646-UCS-2", "a").status, 1);
}

TEST_F(Linker, FilesAndFoldersOthersCanWriteAreRefused)
{
    // Each case departs from the accepted modes in one point only, so a refusal can be traced to
    // that point.
    struct Case {
        const char* name;
        unsigned directoryMode;
        unsigned fileMode;
        bool link;
        unsigned parentMode = 0700;
    };
    const Case cases[] = {
        {"group-writable folder", 0775, 0644, false},
        {"world-writable folder", 0757, 0644, false},
        {"group-writable file", 0755, 0664, false},
        {"world-writable file", 0755, 0646, false},
        {"symbolic link", 0755, 0644, true},
        {"world-writable parent folder", 0755, 0644, false, 0777},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NLS_EncTerminate();
        std::string plugin = installPlugin(converterDirectory(), kPluginName);
        if (c.link) {
            // The real file stays in the data folder with an accepted mode, since chmod follows
            // the link. What is refused is the link itself.
            std::string real = fData.file("real.so");
            std::filesystem::rename(plugin, real);
            std::filesystem::create_symlink(real, plugin);
        }
        chmod(plugin.c_str(), c.fileMode);
        // The registry file is read while the folders are safe (else it is refused itself);
        // the library is loaded only by the first conversion.
        writeFile(converterDirectory() + "encreg.txt", kPluginRecord);
        NLS_EncInitialize(nullptr, fData.path().c_str());
        chmod(converterDirectory().c_str(), c.directoryMode);
        chmod(fData.path().c_str(), c.parentMode);
        testing::internal::CaptureStderr();
        EXPECT_EQ(upper("a").status, -1014);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(linker().GetStatus(), -1300);
        EXPECT_FALSE(loadedNow(plugin));
        // The modes are restored before the next round, which has to read its registry file from
        // the same folders.
        chmod(converterDirectory().c_str(), 0755);
        chmod(fData.path().c_str(), 0700);
        std::filesystem::remove(plugin);
    }
    // A parent that others may write but with the sticky bit (as /tmp) is accepted.
    NLS_EncTerminate();
    installPlugin(converterDirectory(), kPluginName);
    // The mode is set before initialisation this time, so the registry file has to be accepted
    // below such a folder as well.
    chmod(fData.path().c_str(), 01777);
    NLS_EncInitialize(nullptr, fData.path().c_str());
    EXPECT_EQ(upper("a").status, 1);
    chmod(fData.path().c_str(), 0700);
}

TEST_F(Linker, FilesOfAnotherOwnerAreRefused)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "changing a file's owner needs root";
    usePlugin(kPluginName, kPluginRecord);
    // The owner changes after initialisation but before the first conversion, which is when the
    // file is checked and loaded.
    ASSERT_EQ(chown(fPlugin.c_str(), 65534, 65534), 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(upper("a").status, -1014);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(linker().GetStatus(), -1300);
}

TEST_F(Linker, AConverterMayBeDeletedAfterTermination)
{
    usePlugin(kPluginName, kPluginRecord);
    EncodingConverter* converter = nullptr;
    ASSERT_EQ(NLS_NewEncodingConverter("x-test-upper", "UTF-8", &converter), 1);
    void* handle = dlopen(fPlugin.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    ASSERT_NE(handle, nullptr);
    // The library counts its own live converters, and that function is reached through dlsym
    // because the test is not linked against it. The pointer is valid only while the library stays
    // loaded.
    auto liveConverters =
        reinterpret_cast<int (*)()>(dlsym(handle, "TestConverterLibraryLiveConverters"));
    ASSERT_NE(liveConverters, nullptr);
    EXPECT_EQ(liveConverters(), 1);
    // The test gives up its own reference here. If it kept it, the library would stay loaded
    // whatever the linker did, and the checks below would prove nothing.
    dlclose(handle);

    NLS_EncTerminate();
    // The library stays loaded while its converter lives, and the converter still works.
    EXPECT_TRUE(loadedNow(fPlugin));
    char output[16];
    int written = 0;
    EXPECT_EQ(NLS_ConvertStreamBuffer(converter, "ok", 2, output, sizeof output, &written), 1);
    EXPECT_EQ(std::string(output, written), "OK");
    // Deleting the last converter releases the library, but only after the converter's own code
    // has finished running, since that code lives in the library.
    EXPECT_EQ(NLS_DeleteEncodingConverter(converter), 1);
    EXPECT_FALSE(loadedNow(fPlugin));
}
