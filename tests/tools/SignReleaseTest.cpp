// tlpublish --keygen and --sign, run as the program, and the setup program's check of what they make.
#include "release/FetchManifest.h"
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
};

} // namespace

TEST_F(SignRelease, KeygenAndSignGiveWhatTheSetupProgramAccepts) {
    PutSampleRelease();
    for (const char* name : {"2024", "2025"})
        ASSERT_EQ(Keygen(name).status, 0) << name;
    struct stat info {};
    ASSERT_EQ(::stat(Key("2024.pem").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_THAT(ReadFile(Key("2024.pem")), HasSubstr("-----BEGIN PRIVATE KEY-----"));
    EXPECT_EQ(ReadFile(Key("2024.pub")).size(), 65u) << "64 hexadecimal digits and a line end";

    const tltest::ProgramResult run = PublishSigned({"2024", "2025"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_THAT(run.out,
                HasSubstr("tlpublish: signed the manifest with the release key " + PublicKey("2025")));
    ServeOutput();
    tltest::TrustReleaseKeys({PublicKey("2025")});
    ASSERT_TRUE(::FetchManifest(sheet)) << testing::PrintToString(Messages());
    EXPECT_THAT(LogLines(), Contains("Manifest signed by trusted release key " + PublicKey("2025")));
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
}
