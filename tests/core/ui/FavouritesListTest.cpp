#include "ui/FavouritesList.h"
#include "platform/TextFileUTF8.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace ov;

namespace favourites_list_test {

class FavouritesList : public ::testing::Test
{
protected:
    FavouritesList()
    {
        folder_ = std::filesystem::temp_directory_path() /
                  ("ov_favourites_" + std::to_string(::getpid()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder_);
        file_ = (folder_ / "FavApplyU.ini").string();
    }
    ~FavouritesList() override
    {
        std::error_code error;
        std::filesystem::remove_all(folder_, error);
    }

    std::filesystem::path folder_;
    std::string file_;
};

TEST_F(FavouritesList, NewestFirstWithoutCaseDuplicatesAndAtMostTheMenuItems)
{
    TFavouritesList favourites;
    favourites.Init(file_, 12);
    for (int i = 1; i <= 12; ++i)
        favourites.Add("/data/night" + std::to_string(i));
    EXPECT_EQ(favourites.List.size(), 12u);
    EXPECT_EQ(favourites.List.front(), "/data/night12");

    // An entry in another letter case moves to the top, once.
    favourites.Add("/DATA/NIGHT5");
    EXPECT_EQ(favourites.List.size(), 12u);
    EXPECT_EQ(favourites.List.front(), "/DATA/NIGHT5");
    EXPECT_EQ(std::count(favourites.List.begin(), favourites.List.end(), "/data/night5"), 0);

    // The thirteenth distinct entry pushes the oldest out.
    favourites.Add("/data/night13");
    EXPECT_EQ(favourites.List.size(), 12u);
    EXPECT_EQ(favourites.List.front(), "/data/night13");
    EXPECT_EQ(favourites.List.back(), "/data/night2");
}

TEST_F(FavouritesList, LoadTakesTheFileOrTheDefault)
{
    TFavouritesList favourites;
    favourites.Init(file_, 12);
    EXPECT_TRUE(favourites.Load("/home/me/images"));
    EXPECT_EQ(favourites.List, std::vector<std::string>{"/home/me/images"});

    ASSERT_TRUE(platform::SaveStringListUTF8(file_, {"/b", "/a"}));
    favourites.Init(file_, 12);
    EXPECT_TRUE(favourites.Load("/home/me/images"));
    EXPECT_EQ(favourites.List, (std::vector<std::string>{"/b", "/a"}));

    // An empty file gives the default too; an empty default adds nothing.
    std::ofstream(file_, std::ios::trunc).close();
    favourites.Init(file_, 12);
    EXPECT_TRUE(favourites.Load("/x"));
    EXPECT_EQ(favourites.List, std::vector<std::string>{"/x"});
    favourites.Init(file_, 12);
    EXPECT_TRUE(favourites.Load(""));
    EXPECT_TRUE(favourites.List.empty());
}

TEST_F(FavouritesList, SaveWritesOnlyWhatChanged)
{
    TFavouritesList favourites;
    favourites.Init(file_, 12);
    favourites.Add("/a");
    favourites.Add("/b");
    ASSERT_TRUE(favourites.Save());
    EXPECT_EQ(platform::LoadStringListUTF8(file_), (std::vector<std::string>{"/b", "/a"}));

    // An unchanged list leaves the file alone: its old time stamp stays.
    const auto old = std::filesystem::last_write_time(file_) - std::chrono::hours(1);
    std::filesystem::last_write_time(file_, old);
    favourites.Init(file_, 12);
    ASSERT_TRUE(favourites.Load("/unused"));
    EXPECT_TRUE(favourites.Save());
    EXPECT_EQ(std::filesystem::last_write_time(file_), old);

    favourites.Add("/c");
    EXPECT_TRUE(favourites.Save());
    EXPECT_NE(std::filesystem::last_write_time(file_), old);
    EXPECT_EQ(platform::LoadStringListUTF8(file_), (std::vector<std::string>{"/c", "/b", "/a"}));
}

TEST_F(FavouritesList, AFailedWriteIsReported)
{
    // The file's folder is a plain file: no write can succeed, not even as root.
    std::ofstream(folder_ / "plain") << "x";
    TFavouritesList favourites;
    favourites.Init((folder_ / "plain" / "FavApplyU.ini").string(), 12);
    favourites.Add("/a");
    EXPECT_FALSE(favourites.Save());
    // Nothing to write is no failure.
    favourites.List.clear();
    EXPECT_TRUE(favourites.Save());
}

} // namespace favourites_list_test
