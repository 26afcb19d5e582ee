-- English texts and fonts of the coin and gem shops and the not-enough-credits dialog; runs after
-- display.sql.

INSERT INTO localised_text (text_name, language, label_text) VALUES
    ('loc_coins', 'en', 'Coins'),
    ('loc_gems', 'en', 'Gems'),
    ('loc_best_value', 'en', 'BEST VALUE'),
    ('loc_most_popular', 'en', 'MOST POPULAR'),
    ('loc_coin_shop_free_coins', 'en', 'Free coins'),
    ('loc_gem_shop_free_gems', 'en', 'Free gems'),
    ('loc_offer_wall', 'en', 'Complete offers to earn them'),
    -- A pack's amount when the store gave no title for it.
    ('com.quillmoor.pool.credits0_0', 'en', '1,000'),
    ('com.quillmoor.pool.credits0_1', 'en', '2,500'),
    ('com.quillmoor.pool.credits0_2', 'en', '6,000'),
    ('com.quillmoor.pool.credits0_3', 'en', '13,000'),
    ('com.quillmoor.pool.credits0_4', 'en', '30,000'),
    ('com.quillmoor.pool.credits0_5', 'en', '80,000'),
    ('com.quillmoor.pool.credits2_0', 'en', '10'),
    ('com.quillmoor.pool.credits2_1', 'en', '25'),
    ('com.quillmoor.pool.credits2_2', 'en', '60'),
    ('com.quillmoor.pool.credits2_3', 'en', '130'),
    ('com.quillmoor.pool.credits2_4', 'en', '300'),
    ('com.quillmoor.pool.credits2_5', 'en', '800'),
    ('msg_purchase_fetch', 'en', 'Asking the store for its prices...'),
    ('msg_purchase_server', 'en', 'Completing your purchase...'),
    ('msg_purchase_success', 'en', 'Thank you! Your balance is now %1.'),
    ('msg_purchase_failed', 'en', 'The store could not complete the payment. Nothing was charged.'),
    ('msg_purchase_verify', 'en', 'Your purchase could not be confirmed. Your balance is unchanged.'),

    -- Shown for a shortfall in any currency (coins, friend coins or gems).
    ('loc_more_coins_title', 'en', 'Not enough credits'),
    ('loc_more_coins_detail', 'en', 'You cannot afford this yet. Get more in the coin shop?'),
    ('loc_more_coins_shop', 'en', 'Coin shop'),
    ('loc_more_coins_close', 'en', 'Not now');

INSERT INTO font (screen_name, text_name, font_name, font_size, font_red, font_green, font_blue,
                  font_alignment, shadow, max_width, language) VALUES
    ('coins_shop', 'loc_coins', 'LiberationSans-Bold', 44, 232, 193, 90, 'c', 'Y', 600, ''),
    ('coins_shop', 'pos_coin_shop_amount_panel_1', 'LiberationSans-Bold', 40, 255, 255, 255, 'c', 'Y', 260, ''),
    ('coins_shop', 'pos_coin_shop_cost_panel_1', 'LiberationSans-Bold', 30, 242, 182, 50, 'c', 'Y', 260, ''),
    ('coins_shop', 'loc_best_value', 'LiberationSans-Bold', 18, 255, 255, 255, 'c', 'N', 170, ''),
    ('coins_shop', 'loc_most_popular', 'LiberationSans-Bold', 18, 255, 255, 255, 'c', 'N', 170, ''),
    ('coins_shop', 'loc_coin_shop_free_coins', 'LiberationSans-Bold', 26, 255, 255, 255, 'c', 'Y', 340, ''),
    ('coins_shop', 'loc_offer_wall', 'Lato', 18, 255, 255, 255, 'c', 'N', 340, ''),
    ('gem_shop', 'loc_gems', 'LiberationSans-Bold', 44, 232, 193, 90, 'c', 'Y', 600, ''),
    ('gem_shop', 'pos_gem_shop_amount_panel_1', 'LiberationSans-Bold', 40, 255, 255, 255, 'c', 'Y', 260, ''),
    ('gem_shop', 'pos_gem_shop_cost_panel_1', 'LiberationSans-Bold', 30, 120, 220, 255, 'c', 'Y', 260, ''),
    ('gem_shop', 'loc_best_value', 'LiberationSans-Bold', 18, 255, 255, 255, 'c', 'N', 170, ''),
    ('gem_shop', 'loc_most_popular', 'LiberationSans-Bold', 18, 255, 255, 255, 'c', 'N', 170, ''),
    ('gem_shop', 'loc_gem_shop_free_gems', 'LiberationSans-Bold', 26, 255, 255, 255, 'c', 'Y', 340, ''),
    ('gem_shop', 'loc_offer_wall', 'Lato', 18, 255, 255, 255, 'c', 'N', 340, ''),
    ('more_coins', 'loc_more_coins_title', 'LiberationSans-Bold', 38, 232, 193, 90, 'c', 'Y', 560, ''),
    ('more_coins', 'loc_more_coins_detail', 'Lato', 28, 255, 255, 255, 'c', 'N', 540, ''),
    ('more_coins', 'loc_more_coins_shop', 'LiberationSans-Bold', 28, 255, 255, 255, 'c', 'Y', 200, ''),
    ('more_coins', 'loc_more_coins_close', 'LiberationSans-Bold', 26, 255, 255, 255, 'c', 'Y', 180, '');
