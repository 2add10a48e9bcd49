// tlpublish --keygen and --sign, run as the program, and the setup program's check of what they make.
#include "app/AppConstants.h"
#include "crypto/Ed25519.h"
#include "platform/Registry.h"
#include "release/FetchManifest.h"
#include "release/TrustedReleaseKeys.h"
#include "tests/tools/PublishTestSupport.h"

#include <gmock/gmock.h>
#include <sys/stat.h>

using ::testing::Contains;
using ::testing::HasSubstr;

namespace {

namespace fs = std::filesystem;

class SignRelease : public tltest::PublishTest {
protected:
    fs::path Key(const std::string& name) const { return ReleaseFolder().parent_path() / name; }

    tltest::ProgramResult Keygen(const std::string& name) const {
        return tltest::RunProgram({TL_PUBLISH_PROGRAM, "--keygen", Key(name + ".pem"), Key(name + ".pub")});
    }
    tltest::ProgramResult PublishSigned(const std::vector<std::string>& keys) const {
        std::vector<std::string> argv{TL_PUBLISH_PROGRAM};
        for (const std::string& key : keys)
            argv.insert(argv.end(), {"--sign", Key(key + ".pem")});
        argv.insert(argv.end(), {ReleaseFolder(), Output()});
        return tltest::RunProgram(argv);
    }
    std::string PublicKey(const std::string& name) const {
        const std::string text = ReadFile(Key(name + ".pub"));
        return text.substr(0, text.find('\n'));
    }
    static unsigned Mode(const fs::path& path) {
        struct stat info {};
        EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
        return info.st_mode & 0777;
    }
    void Trust(const std::string& name) {
        win::RegKey settings;
        ASSERT_EQ(win::RegCreateKeyEx(win::HKEY_LOCAL_MACHINE, kSettingsKey, settings), 0);
        ASSERT_EQ(win::RegSetMultiString(settings, kTrustedReleaseKeysValue, {PublicKey(name)}), 0);
    }
};

} // namespace

TEST_F(SignRelease, KeygenAndSignGiveWhatTheSetupProgramAccepts) {
    PutSampleRelease();
    for (const char* name : {"2024", "2025"}) {
        const tltest::ProgramResult made = Keygen(name);
        ASSERT_EQ(made.status, 0) << made.err;
        EXPECT_THAT(made.out, HasSubstr(PublicKey(name)));
    }
    EXPECT_EQ(Mode(Key("2024.pem")), 0600u);
    EXPECT_THAT(ReadFile(Key("2024.pem")), HasSubstr("-----BEGIN PRIVATE KEY-----"));
    std::string error;
    EXPECT_TRUE(ParseEd25519Key(PublicKey("2024"), error)) << error;
    EXPECT_EQ(ReadFile(Key("2024.pub")), PublicKey("2024") + "\n");

    const tltest::ProgramResult run = PublishSigned({"2024", "2025"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_THAT(run.out,
                HasSubstr("tlpublish: signed the manifest with the release key " + PublicKey("2025")));
    ServeOutput();
    Trust("2025");
    ASSERT_TRUE(::FetchManifest(sheet)) << testing::PrintToString(Messages());
    EXPECT_THAT(LogLines(), Contains("Manifest signed by trusted release key " + PublicKey("2025")));

    // Published again unsigned, the old signature goes with the old manifest.
    ASSERT_EQ(RunPublish().status, 0);
    EXPECT_FALSE(fs::exists(Output() / "CurrentVersion.xml.sig"));
    ServeOutput();
    server.Serve("/CurrentVersion.xml.sig", "", 404);
    EXPECT_FALSE(::FetchManifest(sheet));
}

TEST_F(SignRelease, KeysThatCannotBeUsedOrMadeWriteNothing) {
    PutSampleRelease();
    ASSERT_EQ(Keygen("vendor").status, 0);
    ASSERT_EQ(PublishSigned({"vendor"}).status, 0);
    const auto published = Snapshot(Output());
    const std::string privateKey = ReadFile(Key("vendor.pem"));

    tltest::ProgramResult run = Keygen("vendor");
    EXPECT_EQ(run.status, 1);
    EXPECT_THAT(run.err,
                HasSubstr(Key("vendor.pem").string() +
                          ": already exists; a key file is never replaced (move it away to make a new "
                          "key)\ntlpublish: no key was made"));
    EXPECT_EQ(ReadFile(Key("vendor.pem")), privateKey);
    run = tltest::RunProgram({TL_PUBLISH_PROGRAM, "--keygen", Key("new.pem"), Key("vendor.pub")});
    EXPECT_EQ(run.status, 1);
    EXPECT_FALSE(fs::exists(Key("new.pem"))) << "no private key without its public key";

    ASSERT_EQ(::chmod(Key("vendor.pem").c_str(), 0640), 0);
    WriteFile(Key("public.pem"), ReadFile(Key("vendor.pub")));
    ASSERT_EQ(::chmod(Key("public.pem").c_str(), 0600), 0);
    const std::pair<std::string, std::string> refused[] = {
        {"vendor", Key("vendor.pem").string() +
                       ": the private key file is open to other users (mode 0640); make "
                       "it private with: chmod 600 " +
                       Key("vendor.pem").string()},
        {"missing", Key("missing.pem").string() + ": no such private key file"},
        {"public", Key("public.pem").string() + ": holds no PEM private key (-----BEGIN PRIVATE KEY-----)"},
    };
    for (const auto& [key, error] : refused) {
        run = PublishSigned({key});
        EXPECT_EQ(run.status, 1) << key;
        EXPECT_THAT(run.err, HasSubstr("tlpublish: " + error + "\ntlpublish: nothing was written")) << key;
        EXPECT_EQ(Snapshot(Output()), published) << key;
    }
    run = tltest::RunProgram({TL_PUBLISH_PROGRAM, "--keygen", Key("only-one.pem")});
    EXPECT_EQ(run.status, 2);
    EXPECT_THAT(run.err, HasSubstr("--keygen needs the private and the public key file"));
}
