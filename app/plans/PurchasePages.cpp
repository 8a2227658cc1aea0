// The plan purchase pages of the cloud storage screen, which no screen
// offers: the plan page (a priced plan, its price, billing cycle and total,
// "Pay Now" after a confirmation sends 134) and the purchase-group page
// (the products of the first free purchase group; the store purchase does
// nothing on this platform). The replies are the screen's.
#include "app/account/AccountData.h"
#include "app/common/QelUtils.h"
#include "app/common/Utils.h"
#include "app/i18n/Language.h"
#include "app/i18n/Texts.h"
#include "app/net/FrameCommands.h"
#include "app/plans/CloudStorage.h"
#include "app/plans/StorageRules.h"
#include "app/widgets/LoadingLayer.h"
#include "app/widgets/PopListView.h"
#include "app/widgets/TopBar.h"
#include "app/widgets/UIEditCellButton.h"
#include "engine/base/Log.h"

#include <utility>
#include <vector>

namespace plans_purchase {

constexpr float kButtonSpacer = 30;

using plans::rowName;
using plans::text;

// The plan names the text tables translate.
std::string planDisplayName(const std::string& name) {
    // Pairs of the plan's English name and the key of its translated text.
    static const std::pair<const char*, int> kNamed[] = {
        {"4 hours storage space", kText4HoursStorageSpace},
        {"24 hours storage space", kText24HoursStorageSpace},
        {"72 hours storage space", kText72HoursStorageSpace},
        {"10 days storage space", kText10DaysStorageSpace},
        {"30 days storage space", kText30DaysStorageSpace},
    };
    // The match is exact, capitals included: "24 hours storage space" is translated, "24 Hours
    // storage space" is not.
    for (const auto& named : kNamed) {
        if (name == named.first) {
            return text(named.second);
        }
    }
    // A name outside the table is shown as it came.
    return name;
}

} // namespace plans_purchase

using namespace plans_purchase;

namespace plans {

// The price carries a "per camera and month" ending; planAmountText leaves it out because the
// amount is the total to pay.
std::string planPriceText(const strTag_Plan_Info& plan) {
    return QelUtils::moneyText(plan.currency, plan.price) + Language::GetShowStringByKey(kTextPerCameraMonth);
}

std::string planAmountText(const strTag_Plan_Info& plan) { return QelUtils::moneyText(plan.currency, plan.amount); }

std::vector<PopItemData> pricedPlans(const std::vector<strTag_Plan_Info>& plans) {
    std::vector<PopItemData> items;
    for (const strTag_Plan_Info& plan : plans) {
        // Plans with a price of zero are left out, as there is nothing to pay for. The plan id
        // becomes the item's key, so later lookups do not depend on the translated name.
        if (plan.price != 0.0f) {
            items.push_back({plan.planId, planDisplayName(plan.planName)});
        }
    }
    return items;
}

} // namespace plans

// Builds the page with its values blank. Picking a plan runs selectStorageSpace, which fills the
// rows kept in m_priceCell, m_billingCycleCell and m_totalAmountCell; "Pay Now" then reads the
// plan and the total back from the cells.
void CloudStorage::showPayLayout() {
    clearPage(kPurchasePage);
    if (m_topBar != nullptr) {
        m_topBar->setRightButtonVisiable(false);
    }
    const float width = getContentSize().width;
    m_planCell = UIEditCellButton::create3(tess::Size(width, kRowHeight), rowName(kTextPlan), "",
                                           [this](tess::Ref* sender) { selectStorageSpace(sender); }, true);
    if (m_planCell != nullptr) {
        m_planCell->setName("plan");
        m_planCell->setTextValueOpacity(255);
        std::vector<PopItemData> items = plans::pricedPlans(AccountData::getInstance()->getPlanInfoList());
        m_planCell->setPopItemData(items);
        addRow(m_planCell);
    }
    m_priceCell = addValueRow(rowName(kTextPrice));
    m_billingCycleCell = addValueRow(rowName(kTextBillingCycle));
    m_totalAmountCell = addValueRow(rowName(kTextTotalAmount));
    addSpacer(kButtonSpacer);
    addButtonBar(text(kTextPayNow), [this](tess::Ref* sender) { payNowCallback(sender); }, "pay");
    tess::log("CloudStorage: the plan purchase page shows");
}

// Adds a row with a name and no value yet, and returns it so that the caller can fill it later.
// The result is null when the row could not be created, which is why the cells are tested before
// each use.
UIEditCellButton* CloudStorage::addValueRow(const std::string& name) {
    UIEditCellButton* row = UIEditCellButton::create7(tess::Size(getContentSize().width, kRowHeight), name, "", nullptr);
    if (row != nullptr) {
        row->setDisable(false);
        addRow(row);
    }
    return row;
}

// Copies the picked plan's cycle, price and total into the rows. With nothing picked, or a plan
// the account no longer knows, the rows keep what they showed.
void CloudStorage::selectStorageSpace(tess::Ref*) {
    if (m_planCell == nullptr || m_planCell->getPopItemData().key == plans::kNothingPicked) {
        return;
    }
    const strTag_Plan_Info plan = AccountData::getInstance()->getPlanInfoById(m_planCell->getPopItemData().key);
    if (plan.planId.empty()) {
        return;
    }
    if (m_billingCycleCell != nullptr) {
        m_billingCycleCell->setTextValue(plan.billingCircle);
    }
    if (m_priceCell != nullptr) {
        m_priceCell->setTextValue(plans::planPriceText(plan));
    }
    if (m_totalAmountCell != nullptr) {
        m_totalAmountCell->setTextValue(plans::planAmountText(plan));
    }
}

// Checks in turn that a plan is picked, that no earlier purchase is still waiting for its answer
// and that the plan still exists. Only then does it ask for confirmation, and only the
// confirmation sends the request.
void CloudStorage::payNowCallback(tess::Ref*) {
    if (m_planCell == nullptr || m_planCell->getPopItemData().key == plans::kNothingPicked) {
        return;
    }
    // Both conditions must hold to block the button: a set m_spacesBeforePurchase alone does not
    // stop a new purchase.
    if (m_spacesBeforePurchase && purchaseAnswerAwaited()) {
        // The last purchase's answer, or what tells of it, comes first.
        tess::log("CloudStorage: a purchase waits for its answer; Pay Now waits for it");
        return;
    }
    // A copy of the choice goes into the confirmation, so the plan that is paid for is the one
    // named in the question, whatever the row holds by then.
    const PopItemData chosen = m_planCell->getPopItemData();
    if (AccountData::getInstance()->getPlanInfoById(chosen.key).planId.empty()) {
        // The plan is gone from the account's plan list since it was offered.
        tess::log("CloudStorage: plan %s is no longer offered", chosen.key.c_str());
        showMessageBox(text(kTextOopsTryAgain), "", nullptr);
        return;
    }
    // The total is taken from the row as shown, so the question repeats the amount the user has
    // seen. If the row could not be created, the amount is left blank.
    const std::string total = m_totalAmountCell != nullptr ? m_totalAmountCell->getTextValue() : std::string();
    const std::string question = text(kTextSureToSpend) + total + text(kTextForThe) + chosen.text;
    showOKCancelBox(question, "", nullptr,
                    [this, chosen](tess::Ref*, PopListView::ButtonType) {
                        // The plan id is stored only after the confirmation; a cancelled box
                        // leaves m_chosenPlanId as it was.
                        m_chosenPlanId = chosen.key;
                        MYJson::Value request(MYJson::objectValue);
                        request["planId"] = chosen.key;
                        (void)sendPurchase(FRAME_CMD_PLAN_PAY, QelUtils::getFastString(request), chosen.key);
                    },
                    nullptr);
}

// Unlike showPayLayout, this page selects the first product itself and shows its price at once.
// Without a free group, or with a group that has no products, the page still appears, with its
// plan and price rows blank.
void CloudStorage::showIosPayLayout() {
    clearPage(kPurchasePage);
    if (m_topBar != nullptr) {
        m_topBar->setRightButtonVisiable(false);
    }
    const float width = getContentSize().width;
    m_planCell = UIEditCellButton::create3(tess::Size(width, kRowHeight), rowName(kTextPlan), "",
                                           [this](tess::Ref* sender) { selectIosStorageSpace(sender); }, true);
    if (m_planCell != nullptr) {
        m_planCell->setName("plan");
        m_planCell->setTextValueOpacity(255);
        addRow(m_planCell);
    }
    m_priceCell = addValueRow(rowName(kTextPrice));
    AccountData* account = AccountData::getInstance();
    const std::string group = account->getUnActiveGroupId();
    // An empty group id means that the account has no free purchase group. The cell is tested as
    // well because the products are put into it.
    if (!group.empty() && m_planCell != nullptr) {
        const std::vector<IOSStorageSpaceData> products = account->getIOSStorageSpaceListByGroupId(group);
        if (!products.empty()) {
            std::vector<PopItemData> items;
            for (const IOSStorageSpaceData& product : products) {
                items.push_back({product.productId, product.name});
            }
            m_planCell->setPopItemData(items);
            // The selection and the price below must both come from the first product, or the page
            // would open with the price of another one.
            m_planCell->setSelectPopItemData(items.front());
            if (m_priceCell != nullptr) {
                // A price text of "2.99" and a billing cycle of "month" show as "2.99/month".
                m_priceCell->setTextValue(products.front().priceText + "/" + account->getBillingCycle());
            }
        }
    }
    addReadOnlyRow(rowName(kTextRenew), text(kTextRenewAuto));
    addSpacer(kButtonSpacer);
    addButtonBar(text(kTextPayNow), [this](tess::Ref* sender) { iosPayNowCallback(sender); }, "pay");
    addSpacer(kButtonSpacer);
    tess::log("CloudStorage: the purchase-group page shows");
}

// Runs when another product is picked and writes its price in the same form as showIosPayLayout
// does for the first one.
void CloudStorage::selectIosStorageSpace(tess::Ref*) {
    if (m_planCell == nullptr || m_priceCell == nullptr) {
        return;
    }
    AccountData* account = AccountData::getInstance();
    const IOSStorageSpaceData product = account->getIOSStorageSpaceData(m_planCell->getPopItemData().key);
    m_priceCell->setTextValue(product.priceText + "/" + account->getBillingCycle());
}

void CloudStorage::iosPayNowCallback(tess::Ref*) {
    if (m_planCell == nullptr || m_planCell->getPopItemData().key == plans::kNothingPicked) {
        return;
    }
    const IOSStorageSpaceData product = AccountData::getInstance()->getIOSStorageSpaceData(m_planCell->getPopItemData().key);
    // An id of -1 marks a product that was not found under the picked key; the button then does
    // nothing.
    if (product.id == -1) {
        return;
    }
    // The store purchase does nothing on this platform: no overlay waits for
    // a result that never comes, and no purchase is marked pending.
    tess::log("CloudStorage: the store purchase of %s is not available on this platform", product.productId.c_str());
    Utils::buyProductIOS(product.productId);
}
